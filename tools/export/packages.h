// The two package layouts, each written into an empty folder.
#ifndef SUSPECTS_TOOLS_EXPORT_PACKAGES_H
#define SUSPECTS_TOOLS_EXPORT_PACKAGES_H

#include "tools/export/package_content.h"
#include "tools/export/package_folder.h"

namespace judge_export {

// CMS's italy_yaml layout, Communication task type.
void WriteCmsPackage(const PackageContent& content, const PackageFolder& folder);

// The Kattis problem package format, legacy version.
void WriteKattisPackage(const PackageContent& content, const PackageFolder& folder);

}  // namespace judge_export

#endif
