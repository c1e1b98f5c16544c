// The build's key: the kit, the compiler (tool_identity.h), the command,
// the stub's files and the sources, each with its name.
#include "tools/judge/build_cache.h"

#include <sys/stat.h>

#include <filesystem>

#include "tools/judge/digest.h"
#include "tools/judge/files.h"
#include "tools/judge/tool_identity.h"

namespace fs = std::filesystem;

namespace judge {

namespace {

// The key, or "" when something it needs cannot be read.
std::string BuildKey(const BuildRecipe& recipe, const TaskSolution& solution) {
  Digest digest;
  digest.Add("build 1").Add(KitIdentity()).Add(LanguageName(solution.language));
  std::string compiler = ToolIdentity(recipe.compiler);
  // An empty key makes BuildCached compile without the cache, so something that cannot be read
  // costs a build and never risks a wrong program.
  if (compiler.empty()) return "";
  digest.Add(compiler);
  // The count goes in ahead of the words, so that the end of the command is part of the key as
  // well as its words.
  digest.Add(std::to_string(recipe.command.size()));
  for (const std::string& word : recipe.command) digest.Add(word);
  if (!digest.AddFolder(recipe.stub)) return "";
  digest.Add(std::to_string(solution.sources.size()));
  for (const std::string& source : solution.sources) {
    // Only the file name goes in, without its folder, so the sources' place on disk does not alter
    // this part of the key; their order does.
    if (!digest.Add(fs::path(source).filename().string()).AddFile(source)) return "";
  }
  return digest.Hex();
}

// The name comes out of an entry and is joined to the build folder: ".." would lead out of it, and
// fs::path drops the folder altogether when the right side is absolute.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The program of the entry written into the solution's build folder;
// false when it cannot be.
bool WriteProgram(const CacheEntry& entry, const fs::path& folder, BuiltSolution& built) {
  const std::string* name = entry.Field("program");
  if (name == nullptr || !IsPlainName(*name)) return false;
  std::error_code error;
  fs::create_directories(folder, error);
  std::string program = (folder / *name).string();
  try {
    WriteWholeFile(program, entry.body);
  } catch (const std::runtime_error&) {
    return false;
  }
  // An entry holds the program's bytes but not its mode, so the right to execute is given here.
  // The result is filled in after this last step that can fail, so a false return leaves it
  // untouched.
  if (chmod(program.c_str(), 0755) != 0) return false;
  built.ok = true;
  built.program = program;
  built.cached = true;
  return true;
}

}  // namespace

BuiltSolution BuildCached(JudgeCache* cache, const TaskSolution& solution, size_t index,
                          const std::string& build_folder, const std::string& kit_stubs,
                          const std::atomic<bool>& interrupted) {
  std::optional<BuildRecipe> recipe = RecipeOf(solution, kit_stubs);
  std::string key = cache != nullptr && recipe ? BuildKey(*recipe, solution) : "";
  if (key.empty()) return BuildSolution(solution, index, build_folder, kit_stubs, interrupted);
  if (std::optional<CacheEntry> entry = cache->Build(key)) {
    BuiltSolution built;
    // An entry that cannot be written out is treated as a miss, and the solution is compiled
    // below.
    if (WriteProgram(*entry, fs::path(build_folder) / std::to_string(index), built)) return built;
  }
  BuiltSolution built = BuildSolution(solution, index, build_folder, kit_stubs, interrupted);
  // A failed build is not kept, so the next run compiles it again.
  if (!built.ok || interrupted) return built;
  std::optional<std::string> bytes = ReadWholeFile(built.program);
  // The build itself succeeded: failing to read its program back costs the entry, not the result.
  if (!bytes) return built;
  CacheEntry entry;
  entry.key = key;
  entry.fields = {{"program", fs::path(built.program).filename().string()}};
  entry.body = std::move(*bytes);
  cache->KeepBuild(std::move(entry));
  return built;
}

}  // namespace judge
