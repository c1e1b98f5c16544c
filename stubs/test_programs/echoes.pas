{ Asks about the pair (N, N) and names the two answers, so that each
  request shows what the stub made of the reply before it. }
program echoes;

uses grader;

var
  n, x, y: LongInt;

begin
  Init(n);
  Test(n, n, x, y);
  Result(x);
  Result(y);
end.
