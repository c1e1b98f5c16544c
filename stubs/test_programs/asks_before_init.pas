{ Asks a question before Init, which the grader refuses. }
program asks_before_init;

uses grader;

var
  x, y: LongInt;

begin
  Test(1, 2, x, y);
end.
