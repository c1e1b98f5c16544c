// The grader's texts: the Russian ones as Windows-1251 bytes, each with its
// readable form beside it, and the two verdicts in ASCII.
#ifndef SUSPECTS_GRADER_MESSAGES_H
#define SUSPECTS_GRADER_MESSAGES_H

namespace Grader {

// Чтение входных данных...
constexpr char MsgReadingInput[] = "\xD7\xF2\xE5\xED\xE8\xE5 \xE2\xF5\xEE\xE4\xED\xFB\xF5 \xE4\xE0\xED\xED\xFB\xF5...";
// Неправильное N!!!
constexpr char MsgBadN[] = "\xCD\xE5\xEF\xF0\xE0\xE2\xE8\xEB\xFC\xED\xEE\xE5 N!!!";
// -й подозреваемый не определен!!!
constexpr char MsgKindUndefined[] = "-\xE9 \xEF\xEE\xE4\xEE\xE7\xF0\xE5\xE2\xE0\xE5\xEC\xFB\xE9 \xED\xE5 \xEE\xEF\xF0\xE5\xE4\xE5\xEB\xE5\xED!!!";
// Слишком много грабителей!!!
constexpr char MsgTooManyRobbers[] = "\xD1\xEB\xE8\xF8\xEA\xEE\xEC \xEC\xED\xEE\xE3\xEE \xE3\xF0\xE0\xE1\xE8\xF2\xE5\xEB\xE5\xE9!!!";
// Вызов Init после Result!!!
constexpr char MsgInitAfterResult[] = "\xC2\xFB\xE7\xEE\xE2 Init \xEF\xEE\xF1\xEB\xE5 Result!!!";
// Второй вызов Init!!!
constexpr char MsgSecondInit[] = "\xC2\xF2\xEE\xF0\xEE\xE9 \xE2\xFB\xE7\xEE\xE2 Init!!!";
// Еще не было вызова Init!
constexpr char MsgNoInitYet[] = "\xC5\xF9\xE5 \xED\xE5 \xE1\xFB\xEB\xEE \xE2\xFB\xE7\xEE\xE2\xE0 Init!";
// Неправильный вызов Test
constexpr char MsgBadTest[] = "\xCD\xE5\xEF\xF0\xE0\xE2\xE8\xEB\xFC\xED\xFB\xE9 \xE2\xFB\xE7\xEE\xE2 Test";
// Вызов Test после Result!!!
constexpr char MsgTestAfterResult[] = "\xC2\xFB\xE7\xEE\xE2 Test \xEF\xEE\xF1\xEB\xE5 Result!!!";
// Слишком много вызовов Test!!!
constexpr char MsgTooManyTests[] = "\xD1\xEB\xE8\xF8\xEA\xEE\xEC \xEC\xED\xEE\xE3\xEE \xE2\xFB\xE7\xEE\xE2\xEE\xE2 Test!!!";
// Неправильный вызов Result
constexpr char MsgBadResult[] = "\xCD\xE5\xEF\xF0\xE0\xE2\xE8\xEB\xFC\xED\xFB\xE9 \xE2\xFB\xE7\xEE\xE2 Result";
// -й подозреваемый - не грабитель!!!
constexpr char MsgNotARobber[] = "-\xE9 \xEF\xEE\xE4\xEE\xE7\xF0\xE5\xE2\xE0\xE5\xEC\xFB\xE9 - \xED\xE5 \xE3\xF0\xE0\xE1\xE8\xF2\xE5\xEB\xFC!!!";
// Уже был вызов Result для
constexpr char MsgNamedBefore[] = "\xD3\xE6\xE5 \xE1\xFB\xEB \xE2\xFB\xE7\xEE\xE2 Result \xE4\xEB\xFF";
// -го рабочего!!!
constexpr char MsgNamedBeforeEnd[] = "-\xE3\xEE \xF0\xE0\xE1\xEE\xF7\xE5\xE3\xEE!!!";

constexpr char MsgPassed[] = "Test is passed!";
constexpr char MsgNotPassed[] = "Test is not passed...";

}  // namespace Grader

#endif
