{ suspects_linear in Pascal: finds one certainly honest suspect with at
  most N - 1 questions, asks that suspect about each of the others (N - 1
  more) and names the robbers.

  Build: fpc -O2 -Fu<folder of grader.pas> suspects_linear.pas }
program suspects_linear;

uses grader;

const
  MaxSuspects = 10000;

var
  N: LongInt;
  { Candidates still in the running, bottom first: each vouched for the
    one above it and was vouched for by it. }
  Chain: array[1..MaxSuspects] of LongInt;
  Top: LongInt;
  Robber: array[1..MaxSuspects] of Boolean;

{ Puts suspect s on the chain if the top and s call each other honest;
  otherwise drops both, as at least one of them is a robber. The chain's
  neighbours vouched for each other and the honest stay a majority of
  what is left, so the chain ends all honest. }
procedure Meet(s: LongInt);
var
  x, y: LongInt;
begin
  if Top = 0 then
  begin
    Top := 1;
    Chain[1] := s;
    Exit;
  end;
  Test(Chain[Top], s, x, y);
  if (x = 1) and (y = 1) then
  begin
    Top := Top + 1;
    Chain[Top] := s;
  end
  else
    Top := Top - 1;
end;

var
  s, honest, x, y: LongInt;

begin
  Init(N);
  for s := 1 to N do Meet(s);
  honest := Chain[1];
  for s := 1 to N do
    if s <> honest then
    begin
      Test(honest, s, x, y);
      Robber[s] := x = 0;
    end;
  for s := 1 to N do
    if Robber[s] then Result(s);
end.
