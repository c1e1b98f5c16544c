// The verdict of a refereed run in one line of ASCII, for the judging
// systems that show it (CMS to contestants, Kattis and DOMjudge to
// judges): passed, or not passed and why, the grader's Russian error line
// told in English.
#ifndef SUSPECTS_TOOLS_EXPORT_ADAPTORS_VERDICT_MESSAGE_H
#define SUSPECTS_TOOLS_EXPORT_ADAPTORS_VERDICT_MESSAGE_H

#include <string>

#include "interactor/interactor.h"

// log: the bytes of the grader's protocol log.
std::string VerdictMessage(const InteractorOutcome& outcome, const std::string& log);
// The same with the log read from "Output.Txt" in the current folder.
std::string VerdictMessage(const InteractorOutcome& outcome);

#endif
