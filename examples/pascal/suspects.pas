{ suspects in Pascal: the reference solution. It asks about every pair
  once, then searches depth-first, suspect N first and honest before
  robber, for the first assignment of kinds that the answers allow with
  fewer robbers than half of N, and names its robbers.

  Build: fpc -Fu<folder of grader.pas> suspects.pas }
program suspects;

uses grader;

const
  { The largest N whose full survey, N(N - 1)/2 calls, stays within the
    grader's 20000; it also fits the 8-bit level of the search. }
  Capacity = 200;

var
  N: LongInt;
  { Answer[i, j], i < j: first byte what i says of j, second what j says
    of i. }
  Answer: array[1..Capacity, 1..Capacity, 0..1] of Byte;
  Honest: array[1..Capacity] of Byte;  { the kind assumed: 1 honest }

procedure Found;
var
  i: LongInt;
begin
  for i := 1 to N do
    if Honest[i] = 0 then Result(i);
  Halt(0);
end;

{ Every complete assignment: name its robbers if there are fewer than half
  of N, the half exact for odd N. }
procedure CountRobbers;
var
  i, count: LongInt;
begin
  count := 0;
  for i := 1 to N do count := count + 1 - Honest[i];
  if 2 * count < N then Found;
end;

{ Whether suspect k, taken as honest, told the truth about every suspect
  above it. A robber's statements are never compared. }
function TellsTruth(k: LongInt): Boolean;
var
  i: LongInt;
begin
  TellsTruth := False;
  for i := k + 1 to N do
    if Answer[k, i, 0] <> Honest[i] then Exit;
  TellsTruth := True;
end;

{ Gives suspect k a kind, honest first, then goes on to suspect k - 1. }
procedure Search(k: Byte);
begin
  if k = 0 then
  begin
    CountRobbers;
    Exit;
  end;
  Honest[k] := 1;
  if TellsTruth(k) then Search(k - 1);
  Honest[k] := 0;
  Search(k - 1);
end;

{ Asks about every pair once, in ascending order, then searches. }
procedure Survey;
var
  i, j, x, y: LongInt;
begin
  for i := 1 to N - 1 do
    for j := i + 1 to N do
    begin
      x := 0;
      y := 0;
      Test(i, j, x, y);
      Answer[i, j, 0] := Byte(x);
      Answer[i, j, 1] := Byte(y);
    end;
  Search(Byte(N));
end;

{ More suspects than the tables hold: name nobody and let the grader
  judge. }
procedure Refuse;
begin
  Write(StdErr, 'suspects: this solution handles at most 200 suspects'#13#10);
  Halt(0);
end;

begin
  Init(N);
  if N > Capacity then Refuse;
  Survey;
end.
