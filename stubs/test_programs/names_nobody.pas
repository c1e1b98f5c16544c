{ Asks nothing, names nobody and ends normally. }
program names_nobody;

uses grader;

var
  n: LongInt;

begin
  Init(n);
end.
