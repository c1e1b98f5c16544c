{ Asks one question, then divides by zero: run-time error 200. }
program divides_by_zero;

uses grader;

var
  n, x, y: LongInt;

begin
  Init(n);
  Test(1, 2, x, y);
  WriteLn(n div (x - x));
end.
