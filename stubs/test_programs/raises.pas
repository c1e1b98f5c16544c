{ Asks one question, then raises an exception nobody handles. }
program raises;

{$mode objfpc}

uses grader, SysUtils;

var
  n, x, y: LongInt;

begin
  Init(n);
  Test(1, 2, x, y);
  raise Exception.Create('no robber in sight');
end.
