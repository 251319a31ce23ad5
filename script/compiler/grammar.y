/* MerokScript grammar. Bison only computes the LALR(1) tables from it; the compiler's own
   LR driver runs them (lr_parser.cpp). The code blocks are not C: each carries the
   production's metadata, read by the table converter (tools/lrtables):
     node(KIND)   build a parse node of that kind (kinds 0 to 65 also run the action KIND)
     act(N)       run semantic action N without building a node
     param(X)     the parameter word the action reads (a token name or a number)
     free         free the production's tree after its action
   Marker comments name the states that the driver and the scanner treat specially. */
/*@states
statement_start  before stmt_pos | before simple_stmt
after_dot        after member_prefix
dot_statement    after member_prefix before "SubName"
member_decl      lhs member before stmt_pos | lhs member after stmt_pos | lhs member_decl after decl_kws
rem_allowed      shifts "REM"
after_option     after "OPTION"
range_decl       after deftype_kw | lhs letter_range after "-" | lhs letter_ranges after ","
assign_value     lhs assignment after "="
class_lib        lhs class_sub_decl after sub_header_name
as_without_dim   lhs assignment after target
option_base      lhs option after "BASE"
next_name        lhs for_block after "NEXT"
label_or_zero    lhs error_stmt after "GOTO"
zero_or_label    lhs error_stmt after "RESUME"
on_target        lhs error_stmt after "ON"
input_form       lhs intrinsic after input_fn
len_form         lhs intrinsic after len_fn
end_of_line      lhs if_block after "THEN" before term
block_if         lhs if_body  after inner_lines | lhs if_block after if_body | lhs if_block after end_pos | lhs elseif_list after if_body | lhs else_opt after if_body | lhs if_block after "END"
block_while      lhs while_body  after inner_lines | lhs while_block after while_body | lhs while_block after end_pos
block_do         lhs do_body  after inner_lines | lhs do_block after do_body | lhs do_block after end_pos
block_for        lhs for_body  after inner_lines | lhs for_block after for_body | lhs for_block after end_pos
block_forall     lhs forall_body  after inner_lines | lhs forall_block after forall_body | lhs forall_block after end_pos | lhs forall_block after "END"
block_select     lhs case_body  after inner_lines | lhs select_block after case_list | lhs select_block after end_pos | lhs case_list after case_body | lhs case_else_opt after case_body | lhs select_block after "END"
block_after_end  lhs if_block after "END" | lhs forall_block after "END" | lhs select_block after "END"
select_end       lhs select_block after end_pos
@*/
%define lr.type lalr
%define lr.default-reduction most
%expect 0

%token TokError "<error>"
%token TokId "<id>"
%token TokAcos "ACOS"
%token TokAsc "ASC"
%token TokAsin "ASIN"
%token TokAtn "ATN"
%token TokAtn2 "ATN2"
%token TokCos "COS"
%token TokDatenumber "DATENUMBER"
%token TokDatevalue "DATEVALUE"
%token TokDay "DAY"
%token TokYield "YIELD"
%token TokExp "EXP"
%token TokHour "HOUR"
%token TokImestatus "IMESTATUS"
%token TokInstr "INSTR"
%token TokInstrb "INSTRB"
%token TokIsdate "ISDATE"
%token TokIsempty "ISEMPTY"
%token TokIsnull "ISNULL"
%token TokIsnumeric "ISNUMERIC"
%token TokLbound "LBOUND"
%token TokLen "LEN"
%token TokLenb "LENB"
%token TokLog "LOG"
%token TokMinute "MINUTE"
%token TokMonth "MONTH"
%token TokMessagebox "MESSAGEBOX"
%token TokNow "NOW"
%token TokRnd "RND"
%token TokRound "ROUND"
%token TokSecond "SECOND"
%token TokSgn "SGN"
%token TokShell "SHELL"
%token TokSin "SIN"
%token TokSqr "SQR"
%token TokStrcompare "STRCOMPARE"
%token TokTan "TAN"
%token TokTimer "TIMER"
%token TokTimenumber "TIMENUMBER"
%token TokTimevalue "TIMEVALUE"
%token TokToday "TODAY"
%token TokUbound "UBOUND"
%token TokVal "VAL"
%token TokDatatype "DATATYPE"
%token TokWeekday "WEEKDAY"
%token TokYear "YEAR"
%token TokBin "BIN"
%token TokChr "CHR"
%token TokCommand "COMMAND"
%token TokDate "DATE"
%token TokEnviron "ENVIRON"
%token TokFormat "FORMAT"
%token TokHex "HEX"
%token TokInputbox "INPUTBOX"
%token TokLcase "LCASE"
%token TokLeft "LEFT"
%token TokLeftb "LEFTB"
%token TokLtrim "LTRIM"
%token TokMid "MID"
%token TokMidb "MIDB"
%token TokOct "OCT"
%token TokRight "RIGHT"
%token TokRightb "RIGHTB"
%token TokRtrim "RTRIM"
%token TokSpace "SPACE"
%token TokStr "STR"
%token TokString "STRING"
%token TokTime "TIME"
%token TokTrim "TRIM"
%token TokUcase "UCASE"
%token TokBin_s "BIN$"
%token TokChr_s "CHR$"
%token TokCommand_s "COMMAND$"
%token TokDate_s "DATE$"
%token TokEnviron_s "ENVIRON$"
%token TokFormat_s "FORMAT$"
%token TokHex_s "HEX$"
%token TokInputbox_s "INPUTBOX$"
%token TokLcase_s "LCASE$"
%token TokLeft_s "LEFT$"
%token TokLeftb_s "LEFTB$"
%token TokLtrim_s "LTRIM$"
%token TokMid_s "MID$"
%token TokMidb_s "MIDB$"
%token TokOct_s "OCT$"
%token TokRight_s "RIGHT$"
%token TokRightb_s "RIGHTB$"
%token TokRtrim_s "RTRIM$"
%token TokSpace_s "SPACE$"
%token TokStr_s "STR$"
%token TokString_s "STRING$"
%token TokTime_s "TIME$"
%token TokTrim_s "TRIM$"
%token TokUcase_s "UCASE$"
%token TokEof "EOF"
%token TokFileattr "FILEATTR"
%token TokFiledatetime "FILEDATETIME"
%token TokFilelen "FILELEN"
%token TokFreefile "FREEFILE"
%token TokGetfileattr "GETFILEATTR"
%token TokLoc "LOC"
%token TokLof "LOF"
%token TokSeek "SEEK"
%token TokInput "INPUT"
%token TokInputb "INPUTB"
%token TokCurdir "CURDIR"
%token TokDir "DIR"
%token TokInput_s "INPUT$"
%token TokInputb_s "INPUTB$"
%token TokCurdir_s "CURDIR$"
%token TokDir_s "DIR$"
%token TokCcur "CCUR"
%token TokCdbl "CDBL"
%token TokCint "CINT"
%token TokClng "CLNG"
%token TokCsng "CSNG"
%token TokCstr "CSTR"
%token TokCvar "CVAR"
%token TokCdat "CDAT"
%token TokErl "ERL"
%token TokErr "ERR"
%token TokErrorKw "ERROR"
%token TokError_s "ERROR$"
%token TokFunction "FUNCTION"
%token TokSub "SUB"
%token TokProperty "PROPERTY"
%token TokDo "DO"
%token TokFor "FOR"
%token TokForall "FORALL"
%token TokEol "<eol>"
%token TokEos "<eos>"
%token TokEndStmt "EndStmt"
%token TokConst "CONST"
%token TokDim "DIM"
%token TokDeclare "DECLARE"
%token TokStatic "STATIC"
%token TokLParen "("
%token TokEnd "END"
%token TokLoop "LOOP"
%token TokElseif "ELSEIF"
%token TokElse "ELSE"
%token TokIf "IF"
%token TokSelect "SELECT"
%token TokWend "WEND"
%token TokRem "REM"
%token TokLabelName "LabelName"
%token TokDefvar "DEFVAR"
%token TokDefint "DEFINT"
%token TokDeflng "DEFLNG"
%token TokDefsng "DEFSNG"
%token TokDefdbl "DEFDBL"
%token TokDefcur "DEFCUR"
%token TokDefstr "DEFSTR"
%token TokOption "OPTION"
%token TokActivateapp "ACTIVATEAPP"
%token TokLet "LET"
%token TokBeep "BEEP"
%token TokDelete "DELETE"
%token TokErase "ERASE"
%token TokExecute "EXECUTE"
%token TokExit "EXIT"
%token TokLset "LSET"
%token TokOn "ON"
%token TokPrint "PRINT"
%token TokTab "TAB"
%token TokSpc "SPC"
%token TokSemicolon ";"
%token TokRandomize "RANDOMIZE"
%token TokRedim "REDIM"
%token TokReturn "RETURN"
%token TokRun "RUN"
%token TokSendkeys "SENDKEYS"
%token TokStop "STOP"
%token TokOpen "OPEN"
%token TokClose "CLOSE"
%token TokReset "RESET"
%token TokLine "LINE"
%token TokPut "PUT"
%token TokName "NAME"
%token TokWidth "WIDTH"
%token TokFilecopy "FILECOPY"
%token TokChdir "CHDIR"
%token TokChdrive "CHDRIVE"
%token TokMkdir "MKDIR"
%token TokRmdir "RMDIR"
%token TokKill "KILL"
%token TokUnlock "UNLOCK"
%token TokSetfileattr "SETFILEATTR"
%token TokDot "."
%token TokProductstr "<productstr>"
%token TokDotDot ".."
%token TokMe "ME"
%token TokSubName "SubName"
%token TokZsi_info "ZSI_INFO"
%token TokAbs "ABS"
%token TokFix "FIX"
%token TokFraction "FRACTION"
%token TokInt "INT"
%token TokListtag "LISTTAG"
%token TokIselement "ISELEMENT"
%token TokTrue "TRUE"
%token TokFalse "FALSE"
%token TokNothing "NOTHING"
%token TokNull "NULL"
%token TokPi "PI"
%token TokBinaryconst "<binaryconst>"
%token TokFloatconst "<floatconst>"
%token TokHexconst "<hexconst>"
%token TokIntegerconst "<integerconst>"
%token TokOctalconst "<octalconst>"
%token TokStrconst "<strconst>"
%token TokProdconst "<prodconst>"
%token TokInteger "INTEGER"
%token TokLong "LONG"
%token TokSingle "SINGLE"
%token TokDouble "DOUBLE"
%token TokCurrency "CURRENCY"
%token TokVariant "VARIANT"
%token TokAny "ANY"
%token TokIs "IS"
%token TokImp "IMP"
%token TokEqv "EQV"
%token TokXor "XOR"
%token TokOr "OR"
%token TokAnd "AND"
%token TokNot "NOT"
%token TokEq "="
%token TokNe "<>"
%token TokLt "<"
%token TokLe "<="
%token TokGt ">"
%token TokGe ">="
%token TokEqLt "=<"
%token TokEqGt "=>"
%token TokGtLt "><"
%token TokLike "LIKE"
%token TokAmp "&"
%token TokMinus "-"
%token TokPlus "+"
%token TokMod "MOD"
%token TokIntdiv "<intdiv>"
%token TokStar "*"
%token TokSlash "/"
%token TokCaret "^"
%token TokEndOfFile "<eof>"
%token TokAs "AS"
%token TokComma ","
%token TokPublic "PUBLIC"
%token TokPrivate "PRIVATE"
%token TokList "LIST"
%token TokRParen ")"
%token TokTo "TO"
%token TokNew "NEW"
%token TokLib "LIB"
%token TokAlias "ALIAS"
%token TokType "TYPE"
%token TokClass "CLASS"
%token TokGet "GET"
%token TokSet "SET"
%token TokByval "BYVAL"
%token TokWhile "WHILE"
%token TokUntil "UNTIL"
%token TokStep "STEP"
%token TokNext "NEXT"
%token TokThen "THEN"
%token TokIn "IN"
%token TokCase "CASE"
%token TokBase "BASE"
%token TokCompare "COMPARE"
%token TokNocase "NOCASE"
%token TokBind "BIND"
%token TokGoto "GOTO"
%token TokGosub "GOSUB"
%token TokResume "RESUME"
%token TokRemove "REMOVE"
%token TokEvent "EVENT"
%token TokFrom "FROM"
%token TokCall "CALL"
%token TokPreserve "PRESERVE"
%token TokRset "RSET"
%token TokUse "USE"
%token TokAccess "ACCESS"
%token TokWrite "WRITE"
%token TokLock "LOCK"
%token TokOutput "OUTPUT"
%token TokAppend "APPEND"
%token TokBinary "BINARY"
%token TokRandom "RANDOM"
%token TokRead "READ"
%token TokShared "SHARED"
%token TokHash "#"

/* In a single-line IF a colon continues the statement list. */
%precedence INLINE_END
%precedence "<eos>"
%precedence VOID_ARG
%precedence ")"
%left "IS"
%left "IMP"
%left "EQV"
%left "XOR"
%left "OR"
%left "AND"
%precedence "NOT"
%left "=" "<>" "<" "<=" ">" ">=" "=<" "=>" "><" "LIKE"
%left "&"
%left "-" "+"
%left "MOD"
%left "<intdiv>"
%left "*" "/"
%precedence UMINUS
%left "^"

%start module
%%

module: lines "<eof>"
      ;

/* Statement lists: module level and block bodies hand statements over through action 80;
   procedure bodies through action 72. */
lines: %empty
     | lines line            { act(80) }
     ;
line: statement term
    | module_block term
    | "REM" term
    | term
    ;
module_block: proc_block
            | class_block
            | type_block
            ;
inner_lines: %empty
           | inner_lines inner_line     { act(80) }
           ;
inner_line: statement term
          | "REM" term
          | term
          ;
term: "<eol>"
    | "<eos>"
    ;
proc_lines: %empty
          | proc_lines proc_line      { act(72) }
          ;
proc_line: statement term
         | "REM" term
         | term
         ;
if_body: inner_lines                  { node(BlockBody) }
       ;
while_body: inner_lines               { node(BlockBody) }
          ;
do_body: inner_lines                  { node(BlockBody) }
       ;
for_body: inner_lines                 { node(BlockBody) }
        ;
forall_body: inner_lines              { node(BlockBody) }
           ;
case_body: inner_lines                { node(CaseBody) }
         ;

/* Every statement carries its position. */
statement: stmt_pos simple_stmt       { node(LINENUM) }
         | stmt_pos decl_stmt         { node(LINENUM) }
         | block_stmt
         | label_def
         ;
stmt_pos: %empty
        ;
block_pos: %empty                     { node(LINENUM) param(1) }
         ;
end_pos: %empty                       { node(LINENUM) }
       ;

label_def: "LabelName"                { node(LABELDEF) }
         ;

/* ---- simple statements ---- */
simple_stmt: assignment
           | call_stmt
           | builtin_stmt
           | file_stmt
           | jump_stmt
           | error_stmt
           | event_stmt
           ;

assignment: target "=" expr                     { node(ASSIGNMENTSTMT) }
          | "LET" target "=" expr               { node(ASSIGNMENTSTMT) }
          | "SET" target "=" expr               { node(SETSTMT) }
          | "SET" target "=" new_clause         { node(SETSTMT) }
          | "BIND" target "=" bind_clause       { node(BINDSTMT) }
          | "LSET" target "=" expr              { node(BISTMT) param(LSET) }
          | "RSET" target "=" expr              { node(BISTMT) param(RSET) }
          | "MID" "(" arg_list ")" "=" expr     { node(MIDSTMT) }
          | "MID$" "(" arg_list ")" "=" expr    { node(MIDSTMT) }
          | "MIDB" "(" arg_list ")" "=" expr    { node(MIDBSTMT) }
          | "MIDB$" "(" arg_list ")" "=" expr   { node(MIDBSTMT) }
          | "ERR" "=" expr                      { node(ERRSTMT) }
          | "DATE" "=" expr                     { node(BISTMT) param(DATE) }
          | "TIME" "=" expr                     { node(BISTMT) param(TIME) }
          ;
target: reference                               { act(74) param(2) }
      ;
new_clause: "NEW" ctor_name ctor_args           { node(CONSTRUCTOR) }
          ;
bind_clause: ctor_name ctor_args
           ;
ctor_name: "<id>"                               { node(CORTNAME) }
         | product_name
         ;
product_name: "<productstr>"                    { node(PRODUCTNAME) }
            ;
ctor_args: %empty
         | ctor_open arg_list ")"
         | ctor_open ")"                        { node(EmptyParens) }
         ;
ctor_open: "("                                  { act(67) }
         ;

call_stmt: "SubName" call_args                  { node(SUBNAME) }
         | member_prefix "SubName" call_args    { node(SUBCALL) }
         | "CALL" call_target                   { node(SUBCALL) }
         | "DELETE" reference                   { node(DESTRUCTOR) }
         ;
call_target: reference                          { act(74) param(4) }
           ;
call_args: %empty
         | bare_args
         ;
bare_args: arg_item
         | bare_args "," arg_item
         ;
member_prefix: reference "."                    { act(84) }
             | "."                              { act(82) }
             | "ME" "."                         { act(76) }
             | class_ref ".."                   { act(70) }
             ;
class_ref: "<id>"                               { node(CORTNAME) }
         ;

builtin_stmt: "BEEP"                            { node(BEEPSTMT) }
            | "YIELD"                           { node(DOEVENTSSTMT) }
            | "RANDOMIZE"                       { node(RANDOMIZESTMT) }
            | "RANDOMIZE" expr                  { node(RANDOMIZESTMT) }
            | "SENDKEYS" bare_args              { node(SENDKEYSSTMT) }
            | "EXECUTE" expr                    { node(EXECUTESTMT) }
            | "ACTIVATEAPP" bare_args           { node(BISTMT) param(ACTIVATEAPP) }
            | "MESSAGEBOX" bare_args            { node(BISTMT) param(MESSAGEBOX) }
            | "SHELL" bare_args                 { node(BISTMT) param(SHELL) }
            | "RUN" bare_args                   { node(BISTMT) param(RUN) }
            | "ERASE" erase_list                { node(ERASESTMT) }
            | "REDIM" redim_open redim_list     { node(REDIMSTMT) }
            | "REDIM" "PRESERVE" redim_open redim_list { node(REDIMSTMT) param(PRESERVE) }
            | "PRINT" print_items               { node(PRINTSTMT) }
            | "STOP"                            { node(STOPSTMT) }
            | "EndStmt"                         { node(ENDSTMT) }
            | "USE" string_const                { node(USESTMT) }
            ;
erase_list: reference
          | erase_list "," reference
          ;
redim_open: %empty                              { act(83) }
          ;
redim_list: redim_item
          | redim_list "," redim_item
          ;
redim_item: reference as_type_opt               { node(REDIMITEM) }
          ;

print_items: %empty
           | print_list
           ;
print_list: print_item
          | print_sep
          | print_list print_sep
          | print_list print_sep print_item
          ;
print_item: expr
          | "TAB" "(" expr ")"                  { node(TabExpr) }
          | "SPC" "(" expr ")"                  { node(SpcExpr) }
          ;
print_sep: ","                                  { node(PrintComma) }
         | ";"                                  { node(PrintSemi) }
         ;

file_stmt: "OPEN" expr open_mode open_access open_lock "AS" file_number open_len { node(OPENSTMT) }
         | "CLOSE"                              { node(CLOSESTMT) }
         | "CLOSE" close_list                   { node(CLOSESTMT) }
         | "RESET"                              { node(RESETSTMT) }
         | "PRINT" hash_number "," print_items  { node(PRINTSTMT) }
         | "PRINT" hash_number                  { node(PRINTSTMT) }
         | "WRITE" hash_number "," write_items  { node(WRITESTMT) }
         | "WRITE" hash_number                  { node(WRITESTMT) }
         | "INPUT" hash_number "," input_list   { node(INPUTSTMT) param(19) }
         | "LINE" "INPUT" hash_number "," target { node(INPUTSTMT) param(20) }
         | "PUT" file_number "," record_opt "," target { node(PUTSTMT) param(PUT) }
         | "GET" file_number "," record_opt "," target { node(PUTSTMT) param(GET) }
         | "SEEK" file_number "," expr          { node(SEEKSTMT) }
         | "WIDTH" file_number "," expr         { node(WIDTHSTMT) }
         | "LOCK" file_number lock_range        { node(LOCKSTMT) param(LOCK) }
         | "UNLOCK" file_number lock_range      { node(LOCKSTMT) param(UNLOCK) }
         | "NAME" expr "AS" expr                { node(FSTRSTMT) param(17) }
         | "FILECOPY" expr "," expr             { node(FSTRSTMT) param(8) }
         | "CHDIR" expr                         { node(FSTRSTMT) param(10) }
         | "CHDRIVE" expr                       { node(FSTRSTMT) param(11) }
         | "MKDIR" expr                         { node(FSTRSTMT) param(12) }
         | "RMDIR" expr                         { node(FSTRSTMT) param(13) }
         | "KILL" expr                          { node(FSTRSTMT) param(14) }
         | "SETFILEATTR" expr "," expr          { node(SETATTRSTMT) }
         ;
hash_number: "#" expr                           { node(FileNumber) }
           ;
file_number: "#" expr                           { node(FileNumber) }
           | expr                               { node(FileNumber) }
           ;
close_list: file_number
          | close_list "," file_number
          ;
write_items: expr
           | write_items "," expr
           ;
input_list: target
          | input_list "," target
          ;
record_opt: %empty
          | expr                                { node(RecordNum) }
          ;
lock_range: %empty
          | "," expr                            { node(RecordStartSpec) }
          | "," "TO" expr                       { node(RecordToSpec) }
          | "," expr "TO" expr                  { node(RecordStartSpec) }
          ;
open_mode: %empty
         | "FOR" "RANDOM"                       { node(FILEFLAG) param(1) }
         | "FOR" "BINARY"                       { node(FILEFLAG) param(2) }
         | "FOR" "INPUT"                        { node(FILEFLAG) param(3) }
         | "FOR" "OUTPUT"                       { node(FILEFLAG) param(4) }
         | "FOR" "APPEND"                       { node(FILEFLAG) param(5) }
         ;
open_access: %empty
           | "ACCESS" "READ"                    { node(FILEFLAG) param(16) }
           | "ACCESS" "WRITE"                   { node(FILEFLAG) param(32) }
           | "ACCESS" "READ" "WRITE"            { node(FILEFLAG) param(48) }
           ;
open_lock: %empty
         | "SHARED"                             { node(FILEFLAG) param(256) }
         | "LOCK" "READ"                        { node(FILEFLAG) param(512) }
         | "LOCK" "WRITE"                       { node(FILEFLAG) param(768) }
         | "LOCK" "READ" "WRITE"                { node(FILEFLAG) param(1024) }
         ;
open_len: %empty
        | "LEN" "=" expr                        { node(LenExpr) }
        ;

jump_stmt: "GOTO" label_ref                     { node(GOTOSTMT) param(48) }
         | "GOSUB" label_ref                    { node(GOTOSTMT) param(50) }
         | "RETURN"                             { node(RETURNSTMT) }
         | "ON" expr "GOTO" label_list          { node(ONGOTOSTMT) param(49) }
         | "ON" expr "GOSUB" label_list         { node(ONGOTOSTMT) param(51) }
         | "EXIT" exit_kind                     { node(EXITSTMT) }
         ;
label_ref: "<id>"                               { node(LABELREF) param(GOTO) }
         ;
label_list: label_ref
          | label_list "," label_ref
          ;
exit_kind: "SUB"                                { node(ExitArg) }
         | "FUNCTION"                           { node(ExitArg) }
         | "PROPERTY"                           { node(ExitArg) }
         | "DO"                                 { node(ExitArg) }
         | "FOR"                                { node(ExitArg) }
         | "FORALL"                             { node(ExitArg) }
         ;

error_stmt: "ON" "ERROR" err_number_opt "RESUME" "NEXT"  { node(ONERRORSTMT) param(1) }
          | "ON" "ERROR" err_number_opt "GOTO" label_ref { node(ONERRORSTMT) param(2) }
          | "ON" "ERROR" err_number_opt "GOTO" "<integerconst>" { node(ONERRORSTMT) param(3) }
          | "RESUME"                            { node(RESUMESTMT) param(0) }
          | "RESUME" "NEXT"                     { node(RESUMESTMT) param(1) }
          | "RESUME" label_ref                  { node(RESUMESTMT) param(2) }
          | "RESUME" "<integerconst>"           { node(RESUMESTMT) param(3) }
          | "ERROR" expr                        { node(ERRORSTMT) }
          | "ERROR" expr "," expr               { node(ERRORSTMT) }
          ;
err_number_opt: %empty
              | "<integerconst>"                { node(ErrorItem) }
              | "<id>"                          { node(ErrorItem) }
              ;

event_stmt: "ON" event_mark "EVENT" event_id "FROM" event_source "CALL" handler_ref { node(ONEVENTSTMT) param(CALL) }
          | "ON" event_mark "EVENT" event_id "FROM" event_source "REMOVE"            { node(ONEVENTSTMT) param(REMOVE) }
          | "ON" event_mark "EVENT" event_id "FROM" event_source "REMOVE" handler_ref { node(ONEVENTSTMT) param(REMOVE) }
          ;
event_mark: %empty                              { act(75) }
          ;
event_id: "<id>"                                { node(EVENTID) }
        ;
event_source: reference
            ;
handler_ref: "<id>"                             { node(IDEXPR) }
           ;


/* ---- declarations ---- */
decl_stmt: dim_stmt                             { act(69) }
         | const_stmt
         | "OPTION" option                      { act(79) }
         | deftype_kw letter_ranges             { node(DEFTYPE) }
         | "DECLARE" decl_kws_opt sub_decl      { node(FWDDCL) }
         | "DECLARE" decl_kws_opt "SUB" sub_header_name "LIB" string_const alias_opt param_list_opt { node(CSUBPDECL) param(8) }
         | "DECLARE" decl_kws_opt "FUNCTION" sub_header_name "LIB" string_const alias_opt param_list_opt as_type_opt { node(CSUBPDECL) param(7) }
         ;
dim_stmt: "DIM" dim_list                        { node(DIMIDLIST) }
        | decl_kws dim_list                     { node(DIMIDLIST) }
        | decl_kws "DIM" dim_list               { node(DIMIDLIST) }
        ;
decl_kw: "PUBLIC"                               { act(86) param(PUBLIC) }
       | "PRIVATE"                              { act(86) param(PRIVATE) }
       | "STATIC"                               { act(86) param(STATIC) }
       ;
decl_kws: decl_kw
        | decl_kws decl_kw
        ;
decl_kws_opt: %empty
            | decl_kws
            ;
kws_opt: %empty
       | decl_kws
       ;
dim_list: dim_item
        | dim_list "," dim_item
        ;
dim_item: decl_id dim_shape as_type_opt         { node(VARDCL) }
        | decl_id dim_shape "AS" "NEW" ctor_name ctor_args { node(CONSTRUCTOR) }
        ;
decl_id: "<id>"                                 { node(IDDCL) }
       ;
dim_shape: %empty                               { node(ScalarDecl) }
         | "(" ")"                              { node(ArrayDecl) }
         | "(" bounds ")"                       { node(ArrayDecl) }
         | "LIST"                               { node(ListDecl) }
         ;
bounds: bound
      | bounds "," bound
      ;
bound: expr                                     { node(RangeExpr) }
     | expr "TO" expr                           { node(RangeExpr) }
     ;
as_type_opt: %empty
           | "AS" type_name
           ;
type_name: "INTEGER"                            { node(VVVInteger) }
         | "LONG"                               { node(VVVLong) }
         | "SINGLE"                             { node(VVVSingle) }
         | "DOUBLE"                             { node(VVVDouble) }
         | "CURRENCY"                           { node(VVVCurrency) }
         | "VARIANT"                            { node(VVVZZZVariant) }
         | "ANY"                                { node(VVVAny) }
         | "STRING"                             { node(VVVString) }
         | "STRING" "*" len_const               { node(VVVFixedStr) }
         | "<id>"                               { node(CORTNAME) }
         | "<productstr>"                       { node(CORTNAME) }
         ;
len_const: "<integerconst>"                     { node(NCONST) }
         | "<id>"                               { node(IDEXPR) }
         ;

const_stmt: "CONST" const_list                  { act(69) }
          | decl_kws "CONST" const_list         { act(69) }
          ;
const_list: const_item
          | const_list "," const_item
          ;
const_item: decl_id "=" expr                    { node(CONSTDCL) free }
          ;

option: "BASE" "<integerconst>"                 { node(NCONST) param(1) }
      | "DECLARE"                               { param(4) }
      | "COMPARE" "BINARY"                      { param(8) }
      | "COMPARE" "NOCASE"                      { param(16) }
      | "PUBLIC"                                { param(32) }
      ;

deftype_kw: "DEFVAR"                            { act(87) param(0) }
          | "DEFINT"                            { act(87) param(1) }
          | "DEFLNG"                            { act(87) param(2) }
          | "DEFSNG"                            { act(87) param(3) }
          | "DEFDBL"                            { act(87) param(4) }
          | "DEFCUR"                            { act(87) param(5) }
          | "DEFSTR"                            { act(87) param(6) }
          ;
letter_ranges: letter_range
             | letter_ranges "," letter_range
             ;
letter_range: range_letter                      { node(LetterRange) }
            | range_letter "-" range_letter     { node(LetterRange) }
            ;
range_letter: "<id>"                            { node(LRANGE) }
            ;

alias_opt: %empty
         | "ALIAS" string_const                 { node(AliasExpr) }
         ;
sub_decl: "SUB" sub_header_name param_list_opt { node(SUBPDCL) param(8) }
        | "FUNCTION" sub_header_name param_list_opt as_type_opt { node(SUBPDCL) param(7) }
        ;
class_sub_decl: "SUB" sub_header_name param_list_opt { node(SUBPDCL) param(8) }
              | "FUNCTION" sub_header_name param_list_opt as_type_opt { node(SUBPDCL) param(7) }
              ;
sub_header_name: "<id>"                         { node(IDDCL) }
               | "NEW"                          { node(IDDCL) }
               | "DELETE"                       { node(IDDCL) }
               ;
param_list_opt: %empty
              | "(" ")"                         { node(ArgList) }
              | "(" params ")"                  { node(ArgList) }
              ;
params: param
      | params "," param
      ;
param: decl_id dim_shape as_type_opt            { node(VARDCL) }
     | "BYVAL" decl_id dim_shape as_type_opt    { node(ByValArgItem) }
     ;

/* ---- procedures ---- */
proc_block: proc_header term proc_lines end_pos "END" end_kind { node(SUBPBLK) }
          ;
end_kind: "SUB"                                 { param(SUB) }
        | "FUNCTION"                            { param(FUNCTION) }
        | "PROPERTY"                            { param(PROPERTY) }
        ;
proc_header: stmt_pos kws_opt sub_decl ctor_clause { node(FULLSUBPDCL) }
           | stmt_pos kws_opt "PROPERTY" "GET" sub_header_name as_type_opt { node(PROPDCL) param(GET) }
           | stmt_pos kws_opt "PROPERTY" "SET" sub_header_name as_type_opt { node(PROPDCL) param(SET) }
           ;
ctor_clause: %empty
           | ctor_name ctor_open arg_list ")"   { node(AliasExpr) }
           ;

class_block: class_whole                        { act(68) }
           ;
class_whole: class_header term member_lines end_pos "END" "CLASS" { node(ENDCLASS) }
           ;
class_header: stmt_pos kws_opt "CLASS" decl_id class_parent { node(CLASSDCL) }
           ;
class_parent: %empty
            | "AS" ctor_name
            ;
type_block: type_whole                          { act(68) }
          ;
type_whole: type_header term member_lines end_pos "END" "TYPE" { act(73) }
          ;
type_header: stmt_pos kws_opt "TYPE" decl_id    { node(TYPEDCL) }
          ;
member_lines: %empty
            | member_lines member_line          { act(80) }
            ;
member_line: member term
           | "REM" term
           | term
           ;
member: stmt_pos member_decl                    { act(69) }
      | proc_block
      | stmt_pos "DECLARE" decl_kws_opt class_sub_decl { node(FWDDCL) }
      ;
member_decl: dim_list                           { node(DIMIDLIST) }
           | decl_kws dim_list                  { node(DIMIDLIST) }
           | "DIM" dim_list                     { node(DIMIDLIST) }
           ;

/* ---- block statements ---- */
block_stmt: if_block
          | while_block
          | do_block
          | for_block
          | forall_block
          | select_block
          ;

if_block: block_pos "IF" expr single_if "THEN" term if_body elseif_list else_opt end_pos "END" "IF" { node(IFBLOCK) }
        | block_pos "IF" expr single_if "THEN" then_part                   { node(IFBLOCK) param(IF) }
        | block_pos "IF" expr single_if "THEN" then_part "ELSE" else_part  { node(IFBLOCK) param(IF) }
        | block_pos "IF" expr single_if "GOTO" if_goto                     { node(IFBLOCK) param(IF) }
        ;
then_part: inline_stmts %prec INLINE_END { node(ThenBlock) }
         | if_goto
         ;
else_part: inline_stmts %prec INLINE_END { node(ElseBlock) }
         | if_goto
         ;
if_goto: label_ref                      { node(IfGoto) }
       ;
single_if: %empty                               { act(88) }
         ;
elseif_list: %empty
           | elseif_list end_pos "ELSEIF" expr "THEN" term if_body { node(ElseIfBlock) }
           ;
else_opt: %empty
        | end_pos "ELSE" term if_body         { node(ElseBlock) }
        ;
inline_stmts: inline_stmt
            | inline_stmts "<eos>" inline_stmt
            ;
inline_stmt: simple_stmt                        { node(LINENUM) }
           ;

while_block: block_pos "WHILE" expr term while_body end_pos "WEND" { node(WHILEBLOCK) }
           ;
do_block: block_pos "DO" do_cond term do_body end_pos "LOOP" do_cond { node(DOBLOCK) }
        ;
do_cond: %empty
       | "WHILE" expr                           { node(WhileExpr) }
       | "UNTIL" expr                           { node(UntilExpr) }
       ;
for_block: block_pos "FOR" for_counter "=" expr "TO" expr step_opt term for_body end_pos "NEXT" next_name { node(FORBLOCK) }
         ;
for_counter: "<id>"                             { node(ITERATOR1) }
           ;
step_opt: %empty
        | "STEP" expr                           { node(ForExpr) }
        ;
next_name: %empty
         | "<id>"                               { node(IDEXPR) }
         ;
forall_block: block_pos "FORALL" forall_alias "IN" forall_target term forall_body end_pos "END" "FORALL" { node(ITERBLOCK) }
            ;
forall_alias: "<id>"                            { node(ITERATOR2) }
            ;
forall_target: reference                        { node(ITEREXPR) }
             ;
select_block: block_pos "SELECT" "CASE" expr term case_lines case_list case_else_opt end_pos "END" "SELECT" { node(SELECTBLOCK) }
            ;
case_lines: %empty
          | case_lines term
          ;
case_list: %empty
         | case_list end_pos "CASE" case_items term case_body { node(CaseBlock) }
         ;
case_items: case_item
          | case_items "," case_item
          ;
case_item: expr
         | expr "TO" expr                       { node(RangeExpr) }
         | "IS" "=" expr                        { node(CASEISEXPR) param(OP_EQ) }
         | "IS" "<>" expr                       { node(CASEISEXPR) param(OP_NE) }
         | "IS" "<" expr                        { node(CASEISEXPR) param(OP_LT) }
         | "IS" "<=" expr                       { node(CASEISEXPR) param(OP_LE) }
         | "IS" ">" expr                        { node(CASEISEXPR) param(OP_GT) }
         | "IS" ">=" expr                       { node(CASEISEXPR) param(OP_GE) }
         ;
case_else_opt: %empty
             | end_pos "CASE" "ELSE" term case_body { node(CaseElseBlock) }
             ;

/* ---- expressions ---- */
expr: primary
    | expr "IS" expr                            { node(OP_IS) }
    | expr "IMP" expr                           { node(OP_IMP) }
    | expr "EQV" expr                           { node(OP_EQV) }
    | expr "XOR" expr                           { node(OP_XOR) }
    | expr "OR" expr                            { node(OP_OR) }
    | expr "AND" expr                           { node(OP_AND) }
    | "NOT" expr                                { node(OP_NOT) }
    | expr "=" expr                             { node(OP_EQ) }
    | expr "<>" expr                            { node(OP_NE) }
    | expr "><" expr                            { node(OP_NE) }
    | expr "<" expr                             { node(OP_LT) }
    | expr "<=" expr                            { node(OP_LE) }
    | expr "=<" expr                            { node(OP_LE) }
    | expr ">" expr                             { node(OP_GT) }
    | expr ">=" expr                            { node(OP_GE) }
    | expr "=>" expr                            { node(OP_GE) }
    | expr "LIKE" expr                          { node(OP_LIKE) }
    | expr "&" expr                             { node(OP_CONCAT) }
    | expr "+" expr                             { node(OP_PLUS) }
    | expr "-" expr                             { node(OP_MINUS) }
    | expr "MOD" expr                           { node(OP_MOD) }
    | expr "<intdiv>" expr                      { node(OP_IDIV) }
    | expr "*" expr                             { node(OP_MUL) }
    | expr "/" expr                             { node(OP_DIV) }
    | "-" expr %prec UMINUS                     { node(OP_UMINUS) }
    | "+" expr %prec UMINUS
    | expr "^" expr                             { node(OP_EXP) }
    ;
primary: constant
       | "ME"                                   { node(MEREF) }
       | value_ref
       | "(" expr ")"                           { node(OP_PAREN) }
       | intrinsic
       ;
value_ref: reference                            { act(74) param(1) }
         ;
constant: "<integerconst>"                      { node(NCONST) }
        | "<floatconst>"                        { node(NCONST) }
        | "<hexconst>"                          { node(NCONST) }
        | "<octalconst>"                        { node(NCONST) }
        | "<binaryconst>"                       { node(NCONST) }
        | "TRUE"                                { node(NCONST) }
        | "FALSE"                               { node(NCONST) }
        | "NOTHING"                             { node(NCONST) }
        | "NULL"                                { node(NCONST) }
        | "PI"                                  { node(NCONST) }
        | string_const
        | "<prodconst>"                         { node(PCONST) }
        ;
string_const: "<strconst>"                      { node(SCONST) }
            ;

/* References: names, subscripts or arguments, members. */
reference: ref_item
         | member_prefix ref_item               { node(DOTREF) }
         | product_name                         { node(PRODUCTREF) }
         ;
ref_item: ref_name                              { node(REF) }
        | ref_called ref_args                   { node(REF) }
        ;
ref_called: ref_name                            { act(81) }
        ;
ref_name: "<id>"                                { node(IDEXPR) }
        ;
ref_args: "(" ")"                               { node(EmptyParens) }
        | "(" arg_list ")"                      { node(ArgList) }
        ;
arg_list: arg_item
        | void_arg
        | arg_list "," arg_item
        | arg_list "," void_arg
        ;
arg_item: arg                                   { node(ArgItem) }
        ;
/* An omitted argument; "()" alone stays empty parentheses. */
void_arg: %empty %prec VOID_ARG                 { node(VoidExpr) }
        ;
arg: expr
   | "BYVAL" expr                               { node(OP_BYVAL) }
   | expr "TO" expr                             { node(RangeExpr) }
   ;

/* Built-in functions. */
intrinsic: intr_name "(" arg_list ")"           { node(INTRCALL) }
         | intr_name "(" ")"                    { node(INTRCALL) }
         | intr_name                            { node(INTRCALL) }
         | coerce_name "(" expr ")"             { node(COERCECALL) }
         | "ERL"                                { node(ERRCALL) }
         | "ERR"                                { node(ERRCALL) }
         | "ERROR$"                             { node(ERRCALL) }
         | error_fn "(" arg_list ")"            { node(ERRCALL) }
         | "ISELEMENT" "(" reference ")"        { node(ISELEMENTCALL) }
         | "LISTTAG" "(" reference ")"          { node(LISTTAGCALL) }
         | "ABS" "(" expr ")"                   { node(OP_ABS) }
         | "FIX" "(" expr ")"                   { node(OP_FIX) }
         | "INT" "(" expr ")"                   { node(OP_INT) }
         | "FRACTION" "(" expr ")"              { node(OP_FRACTION) }
         | "ZSI_INFO" "(" expr ")"              { node(OP_ZSI) }
         | len_fn "(" len_arg ")"               { node(INTRCALL) }
         | input_fn "(" expr "," file_number ")" { node(INTRCALL) }
         ;
len_arg: expr                                   { node(LenExpr) }
       ;
coerce_name: "CCUR"                             { node(IntrId) }
           | "CDBL"                             { node(IntrId) }
           | "CINT"                             { node(IntrId) }
           | "CLNG"                             { node(IntrId) }
           | "CSNG"                             { node(IntrId) }
           | "CSTR"                             { node(IntrId) }
           | "CVAR"                             { node(IntrId) }
           | "CDAT"                             { node(IntrId) }
           ;
error_fn: "ERROR"                               { node(IntrId) }
        | "ERROR$"                              { node(IntrId) }
        | "ERL"                                 { node(IntrId) }
        | "ERR"                                 { node(IntrId) }
        ;
len_fn: "LEN"                                   { node(IntrId) }
      | "LENB"                                  { node(IntrId) }
      ;
input_fn: "INPUT"                               { node(FileId) }
        | "INPUTB"                              { node(FileId) }
        | "INPUT$"                              { node(FileDId) }
        | "INPUTB$"                             { node(FileDId) }
        ;
intr_name
         : "ACOS"                          { node(IntrId) }
         | "ASC"                           { node(IntrId) }
         | "ASIN"                          { node(IntrId) }
         | "ATN"                           { node(IntrId) }
         | "ATN2"                          { node(IntrId) }
         | "COS"                           { node(IntrId) }
         | "DATENUMBER"                    { node(IntrId) }
         | "DATEVALUE"                     { node(IntrId) }
         | "DAY"                           { node(IntrId) }
         | "YIELD"                         { node(IntrId) }
         | "EXP"                           { node(IntrId) }
         | "HOUR"                          { node(IntrId) }
         | "IMESTATUS"                     { node(IntrId) }
         | "INSTR"                         { node(IntrId) }
         | "INSTRB"                        { node(IntrId) }
         | "ISDATE"                        { node(IntrId) }
         | "ISEMPTY"                       { node(IntrId) }
         | "ISNULL"                        { node(IntrId) }
         | "ISNUMERIC"                     { node(IntrId) }
         | "LBOUND"                        { node(IntrId) }
         | "LOG"                           { node(IntrId) }
         | "MINUTE"                        { node(IntrId) }
         | "MONTH"                         { node(IntrId) }
         | "MESSAGEBOX"                    { node(IntrId) }
         | "NOW"                           { node(IntrId) }
         | "RND"                           { node(IntrId) }
         | "ROUND"                         { node(IntrId) }
         | "SECOND"                        { node(IntrId) }
         | "SGN"                           { node(IntrId) }
         | "SHELL"                         { node(IntrId) }
         | "SIN"                           { node(IntrId) }
         | "SQR"                           { node(IntrId) }
         | "STRCOMPARE"                    { node(IntrId) }
         | "TAN"                           { node(IntrId) }
         | "TIMER"                         { node(IntrId) }
         | "TIMENUMBER"                    { node(IntrId) }
         | "TIMEVALUE"                     { node(IntrId) }
         | "TODAY"                         { node(IntrId) }
         | "UBOUND"                        { node(IntrId) }
         | "VAL"                           { node(IntrId) }
         | "DATATYPE"                      { node(IntrId) }
         | "WEEKDAY"                       { node(IntrId) }
         | "YEAR"                          { node(IntrId) }
         | "BIN"                           { node(IntrId) }
         | "CHR"                           { node(IntrId) }
         | "COMMAND"                       { node(IntrId) }
         | "DATE"                          { node(IntrId) }
         | "ENVIRON"                       { node(IntrId) }
         | "FORMAT"                        { node(IntrId) }
         | "HEX"                           { node(IntrId) }
         | "INPUTBOX"                      { node(IntrId) }
         | "LCASE"                         { node(IntrId) }
         | "LEFT"                          { node(IntrId) }
         | "LEFTB"                         { node(IntrId) }
         | "LTRIM"                         { node(IntrId) }
         | "MID"                           { node(IntrId) }
         | "MIDB"                          { node(IntrId) }
         | "OCT"                           { node(IntrId) }
         | "RIGHT"                         { node(IntrId) }
         | "RIGHTB"                        { node(IntrId) }
         | "RTRIM"                         { node(IntrId) }
         | "SPACE"                         { node(IntrId) }
         | "STR"                           { node(IntrId) }
         | "STRING"                        { node(IntrId) }
         | "TIME"                          { node(IntrId) }
         | "TRIM"                          { node(IntrId) }
         | "UCASE"                         { node(IntrId) }
         | "BIN$"                          { node(IntrDId) }
         | "CHR$"                          { node(IntrDId) }
         | "COMMAND$"                      { node(IntrDId) }
         | "DATE$"                         { node(IntrDId) }
         | "ENVIRON$"                      { node(IntrDId) }
         | "FORMAT$"                       { node(IntrDId) }
         | "HEX$"                          { node(IntrDId) }
         | "INPUTBOX$"                     { node(IntrDId) }
         | "LCASE$"                        { node(IntrDId) }
         | "LEFT$"                         { node(IntrDId) }
         | "LEFTB$"                        { node(IntrDId) }
         | "LTRIM$"                        { node(IntrDId) }
         | "MID$"                          { node(IntrDId) }
         | "MIDB$"                         { node(IntrDId) }
         | "OCT$"                          { node(IntrDId) }
         | "RIGHT$"                        { node(IntrDId) }
         | "RIGHTB$"                       { node(IntrDId) }
         | "RTRIM$"                        { node(IntrDId) }
         | "SPACE$"                        { node(IntrDId) }
         | "STR$"                          { node(IntrDId) }
         | "STRING$"                       { node(IntrDId) }
         | "TIME$"                         { node(IntrDId) }
         | "TRIM$"                         { node(IntrDId) }
         | "UCASE$"                        { node(IntrDId) }
         | "EOF"                           { node(FileId) }
         | "FILEATTR"                      { node(FileId) }
         | "FILEDATETIME"                  { node(FileId) }
         | "FILELEN"                       { node(FileId) }
         | "FREEFILE"                      { node(FileId) }
         | "GETFILEATTR"                   { node(FileId) }
         | "LOC"                           { node(FileId) }
         | "LOF"                           { node(FileId) }
         | "SEEK"                          { node(FileId) }
         | "CURDIR"                        { node(FileId) }
         | "DIR"                           { node(FileId) }
         | "CURDIR$"                       { node(FileDId) }
         | "DIR$"                          { node(FileDId) }
         ;

