{ The grader stub for Pascal solutions (Free Pascal). A solution is a
  program that starts with "uses grader;" and calls Init once, first; then
  Test for the pairs it wants to ask about; then Result for each robber.

  Each call is a one-line request to the interactor, which referees the run
  in its own process: replies come on file descriptor 3, requests go out on
  4 (in contest packages, where CMS and Kattis put them: see Channel).
  A call the interactor refuses ends the program inside the call.

  The end of the program is reported from the exit procedure: a run-time
  error as "stop <its number>" (an unhandled exception ends as run-time
  error 217), any other end as "end <exit code>", a user break as
  "end 255". The interactor's last reply, "exit CODE [HEX]", says what the
  program prints and the code it ends with. }
unit grader;

{$mode fpc}
{$I-}
{$R-}
{$Q-}

interface

procedure Init(var N: LongInt);
{ x: what suspect i says of suspect j, y: what j says of i (1 honest,
  0 robber). }
procedure Test(i, j: LongInt; var x, y: LongInt);
{ Names suspect i as a robber. }
procedure Result(i: LongInt);

implementation

uses BaseUnix;

type
  TChannel = (KitChannel, CmsChannel, StandardChannel);

const
  { Where the channel is; judge export sets it in the copies it ships. The
    kit's judge gives it on file descriptors 3 and 4. In a CMS package, two
    arguments name the FIFOs, replies from the first and requests to the
    second, opened in that order; without them, and always in a Kattis or
    DOMjudge package (whatever arguments the judgehost adds), standard
    input and output carry it, and the program's own standard output goes
    to standard error. }
  Channel: TChannel = KitChannel;
  UnhandledExceptionCode = 217;
  UserBreakCode = 255;
  StubFailureCode = 99;
  ReplySize = 4096;  { replies are short but for the final one's HEX }
  ExitTextMax = 192;  { the most bytes that HEX carries }
  ReplyMax = 9 + 2 * ExitTextMax + 1;  { "exit 255 ", that HEX and LF }
  { The kinds of reply. }
  NoReply = 0;
  NumberReply = 1;
  PairReply = 2;
  OkReply = 3;

var
  ReplyFd: cint = 3;
  RequestFd: cint = 4;
  Replies: array[0..ReplySize - 1] of Char;
  ReplyStart, ReplyEnd: LongInt;
  Line: array[0..ReplySize] of Char;  { the last reply, NUL-terminated }
  LineLength: LongInt;
  Finishing: Boolean;  { the final exchange has begun }
  { The kind of reply a request still waits for: a break can end the
    program meanwhile, and that reply then comes first. }
  Due: LongInt;
  First, Second: LongInt;  { the numbers of the last reply }
  ReplyTextLength: LongInt;  { the bytes of the final reply's HEX }
  OldExitProc: CodePointer;

{ Whether all the bytes were written. }
function WriteAll(fd: cint; bytes: PChar; length: LongInt): Boolean;
var
  done: TSsize;
begin
  WriteAll := False;
  while length > 0 do
  begin
    done := fpWrite(fd, bytes, length);
    if (done < 0) and (fpGetErrno = ESysEINTR) then Continue;
    if done <= 0 then Exit;
    Inc(bytes, done);
    Dec(length, done);
  end;
  WriteAll := True;
end;

procedure Say(const text: ShortString);
begin
  WriteAll(2, @text[1], System.Length(text));
end;

procedure Fail(const what: ShortString);
begin
  Say('grader stub: ' + what + #10);
  fpExit(StubFailureCode);
end;

procedure Send(bytes: PChar; length: LongInt);
begin
  if not WriteAll(RequestFd, bytes, length) then Fail('the interactor closed the request channel');
end;

{ Reads the next reply line into Line, without its LF. }
procedure NextLine;
var
  k: LongInt;
  got: TSsize;
begin
  while True do
  begin
    for k := ReplyStart to ReplyEnd - 1 do
      if Replies[k] = #0 then
        Fail('a NUL byte in a reply')
      else if Replies[k] = #10 then
      begin
        LineLength := k - ReplyStart;
        if LineLength >= ReplyMax then Fail('a reply longer than any the interactor sends');
        Move(Replies[ReplyStart], Line[0], LineLength);
        Line[LineLength] := #0;
        ReplyStart := k + 1;
        Exit;
      end;
    if ReplyStart > 0 then
    begin
      Move(Replies[ReplyStart], Replies[0], ReplyEnd - ReplyStart);
      Dec(ReplyEnd, ReplyStart);
      ReplyStart := 0;
    end;
    if ReplyEnd >= ReplyMax then Fail('a reply longer than any the interactor sends');
    got := fpRead(ReplyFd, @Replies[ReplyEnd], ReplySize - ReplyEnd);
    if (got < 0) and (fpGetErrno = ESysEINTR) then Continue;
    if got <= 0 then Fail('the interactor closed the reply channel');
    Inc(ReplyEnd, got);
  end;
end;

{ Reads a decimal number of Line at position at and moves past it. }
function ReadNumber(var at: LongInt; var value: LongInt): Boolean;
var
  negative: Boolean;
  v: Int64;
begin
  ReadNumber := False;
  negative := Line[at] = '-';
  if negative then Inc(at);
  if not (Line[at] in ['0'..'9']) then Exit;
  v := 0;
  while Line[at] in ['0'..'9'] do
  begin
    v := v * 10 + (Ord(Line[at]) - Ord('0'));
    if v > 2147483648 then Exit;
    Inc(at);
  end;
  if negative then v := -v;
  if v > 2147483647 then Exit;
  value := LongInt(v);
  ReadNumber := True;
end;

{ Reads an answer of a test, the digit 0 or 1, of Line at position at. }
function ReadAnswer(var at: LongInt; var value: LongInt): Boolean;
begin
  ReadAnswer := Line[at] in ['0', '1'];
  if not ReadAnswer then Exit;
  value := Ord(Line[at]) - Ord('0');
  Inc(at);
end;

function IsExit: Boolean;
begin
  IsExit := (LineLength >= 5) and (Line[0] = 'e') and (Line[1] = 'x') and
    (Line[2] = 'i') and (Line[3] = 't') and (Line[4] = ' ');
end;

function HexDigit(c: Char): LongInt;
begin
  case c of
    '0'..'9': HexDigit := Ord(c) - Ord('0');
    'a'..'f': HexDigit := Ord(c) - Ord('a') + 10;
  else
    HexDigit := -1;
  end;
end;

{ The final reply in Line: writes the bytes of HEX to standard output and
  returns CODE. }
function CarryOut: LongInt;
var
  at, code, length, high, low: LongInt;
begin
  at := 5;
  code := 0;
  if not ReadNumber(at, code) or (code < 0) or (code > 255) then
    Fail('a malformed final reply');
  length := 0;
  if Line[at] = ' ' then
  begin
    Inc(at);
    if Line[at] = #0 then Fail('a malformed final reply');
    while Line[at] <> #0 do
    begin
      high := HexDigit(Line[at]);
      low := HexDigit(Line[at + 1]);
      if (high < 0) or (low < 0) or (length = ExitTextMax) then Fail('a malformed final reply');
      Line[length] := Chr(high * 16 + low);
      Inc(length);
      Inc(at, 2);
    end;
  end
  else if Line[at] <> #0 then
    Fail('a malformed final reply');
  WriteAll(1, @Line[0], length);
  ReplyTextLength := length;
  CarryOut := code and $FF;
end;

{ Flushes what the program wrote before the final reply's own bytes. }
procedure FlushOutput;
begin
  Flush(Output);
  if IOResult <> 0 then;
end;

procedure Unexpected;
begin
  Say('grader stub: unexpected reply: ');
  WriteAll(2, @Line[0], LineLength);
  Say(#10);
  fpExit(StubFailureCode);
end;

{ Whether Line is a reply of the kind, its numbers into First and Second. }
function IsReply(kind: LongInt): Boolean;
var
  at: LongInt;
begin
  IsReply := False;
  at := 0;
  case kind of
    NumberReply: IsReply := ReadNumber(at, First) and (Line[at] = #0);
    PairReply:
      if ReadAnswer(at, First) and (Line[at] = ' ') then
      begin
        Inc(at);
        IsReply := ReadAnswer(at, Second) and (Line[at] = #0);
      end;
    OkReply: IsReply := (LineLength = 2) and (Line[0] = 'o') and (Line[1] = 'k');
  end;
end;

var
  Request: array[0..31] of Char;
  RequestLength: LongInt;

procedure Put(const word: ShortString);
begin
  Move(word[1], Request[RequestLength], System.Length(word));
  Inc(RequestLength, System.Length(word));
end;

procedure PutNumber(v: LongInt);
var
  digits: array[0..11] of Char;
  n: LongInt;
  u: Int64;
begin
  Request[RequestLength] := ' ';
  Inc(RequestLength);
  u := v;
  if u < 0 then
  begin
    Request[RequestLength] := '-';
    Inc(RequestLength);
    u := -u;
  end;
  n := 0;
  repeat
    digits[n] := Chr(Ord('0') + u mod 10);
    Inc(n);
    u := u div 10;
  until u = 0;
  while n > 0 do
  begin
    Dec(n);
    Request[RequestLength] := digits[n];
    Inc(RequestLength);
  end;
end;

{ Sends the request and takes its reply of the kind; the final reply ends
  the program. }
procedure Ask(kind: LongInt);
begin
  Request[RequestLength] := #10;
  Due := kind;
  Send(@Request[0], RequestLength + 1);
  RequestLength := 0;
  NextLine;
  Due := NoReply;
  if IsExit then
  begin
    Finishing := True;
    FlushOutput;
    Halt(CarryOut);
  end;
  if not IsReply(kind) then Unexpected;
end;

{ Reports how the program ended; returns the exit code of the final reply. }
function EndSession(const ending: ShortString; code: LongInt): LongInt;
var
  pending: LongInt;
begin
  Finishing := True;
  pending := Due;
  RequestLength := 0;
  Put(ending);
  PutNumber(code);
  Request[RequestLength] := #10;
  { Sent even when refused: an interactor gone may have left its exit. }
  WriteAll(RequestFd, @Request[0], RequestLength + 1);
  NextLine;
  if (pending <> NoReply) and not IsExit then
  begin
    { A break came while a call waited: the call's reply comes first. }
    if not IsReply(pending) then Unexpected;
    NextLine;
  end;
  if not IsExit then Unexpected;
  EndSession := CarryOut;
end;

{ "Runtime error NNN at $ADDRESS." with CR LF, as a program linked with
  the grader prints its own run-time stop on standard output. }
procedure WriteStopMessage(code: LongInt);
var
  message: ShortString;
begin
  message := 'Runtime error ' + Chr(Ord('0') + code div 100) + Chr(Ord('0') + code div 10 mod 10) +
    Chr(Ord('0') + code mod 10);
  if ErrorAddr <> nil then message := message + ' at $' + HexStr(ErrorAddr);
  message := message + '.'#13#10;
  WriteAll(1, @message[1], System.Length(message));
end;

procedure ReportEnd;
var
  code: LongInt;
begin
  ExitProc := OldExitProc;
  if Finishing then Exit;
  FlushOutput;
  code := ExitCode and $FF;
  { SysUtils ends an unhandled exception with Halt(217), leaving no error
    address; without it the run-time error 217 has one. }
  if (ErrorAddr <> nil) or (code = UnhandledExceptionCode) then
  begin
    ExitCode := EndSession('stop', code);
    { The program's own stop stands: it prints its message, and the run-time
      library its own account on standard error. }
    if (ExitCode = code) and (ReplyTextLength = 0) then
    begin
      WriteStopMessage(code);
      Exit;
    end;
  end
  else
    ExitCode := EndSession('end', code);
  ErrorAddr := nil;  { the final reply said what to print }
end;

procedure OnUserBreak(signal: cint); cdecl;
begin
  if Finishing then fpExit(128 + signal);
  fpExit(EndSession('end', UserBreakCode));
end;

procedure CatchUserBreak;
var
  action: SigActionRec;
begin
  FillChar(action, SizeOf(action), 0);
  action.sa_handler := SigActionHandler(@OnUserBreak);
  fpSigFillSet(action.sa_mask);
  fpSigAction(SIGINT, @action, nil);
end;

{ '' when the channel is there, else what is missing. }
function OpenChannel: ShortString;
var
  null: cint;
begin
  OpenChannel := '';
  if Channel = KitChannel then
  begin
    if (fpFcntl(ReplyFd, F_GETFD) = -1) or (fpFcntl(RequestFd, F_GETFD) = -1) then
      OpenChannel := 'no interactor on file descriptors 3 and 4 (run it with judge --isolate)';
    Exit;
  end;
  if (Channel = CmsChannel) and (ParamCount >= 2) then
  begin
    ReplyFd := fpOpen(ParamStr(1), O_RDONLY);
    if ReplyFd < 0 then
      OpenChannel := 'cannot open the interactor''s reply channel'
    else
    begin
      RequestFd := fpOpen(ParamStr(2), O_WRONLY);
      if RequestFd < 0 then OpenChannel := 'cannot open the interactor''s request channel';
    end;
    Exit;
  end;
  ReplyFd := fpDup(0);
  RequestFd := fpDup(1);
  null := fpOpen('/dev/null', O_RDONLY);
  if (ReplyFd < 0) or (RequestFd < 0) or (null < 0) or (fpDup2(null, 0) < 0) or
    (fpDup2(2, 1) < 0) then
    OpenChannel := 'no interactor on standard input and output'
  else
    fpClose(null);
end;

procedure Init(var N: LongInt);
begin
  Put('init');
  Ask(NumberReply);
  N := First;
end;

procedure Test(i, j: LongInt; var x, y: LongInt);
begin
  Put('test');
  PutNumber(i);
  PutNumber(j);
  Ask(PairReply);
  x := First;
  y := Second;
end;

procedure Result(i: LongInt);
begin
  Put('result');
  PutNumber(i);
  Ask(OkReply);
end;

var
  missing: ShortString;
begin
  missing := OpenChannel;
  if missing <> '' then Fail(missing);
  OldExitProc := ExitProc;
  ExitProc := @ReportEnd;
  CatchUserBreak;
end.
