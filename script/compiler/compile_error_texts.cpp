// Compile error texts, string ids 1 to 194 of the library's string table (ids without a
// text are not used; some ids are fragments of other messages).
#include "script/compiler/compile_error_texts.h"

namespace merok::script {

// Holds the compile error patterns in one constant array in which an entry's position is its
// string id; the numbers at the line ends repeat that position. CompileErrorText reads the array
// by index and FormatErrorText fills the first %s or %d, so id 6 with the argument COUNT becomes
// "Name previously declared: COUNT". Inserting, removing or moving an entry shifts the ids after
// it, which is why unused ids stay as empty strings. The length is fixed by
// kCompileErrorTextCount: a surplus entry does not compile, but a shortfall compiles and leaves
// empty texts at the tail.
const std::array<std::string_view, kCompileErrorTextCount> kCompileErrorTexts = {
    "",                                                                    // 0
    "Unexpected: %s",                                                      // 1
    "[%d]",                                                                // 2
    "End-of-file",                                                         // 3
    "Compiler stack overflow at: %s",                                      // 4
    "Not an event name: %s",                                               // 5
    "Name previously declared: %s",                                        // 6
    "Illegal type suffix on name: %s",                                     // 7
    "Declaration may not contain type suffix and data type: %s",           // 8
    "Type suffix does not match data type: %s",                            // 9
    "Class or type name not found: %s",                                    // 10
    "Name too long: %s",                                                   // 11
    "Illegal range specifier",                                             // 12
    "Duplicate range specifier",                                           // 13
    "Illegal specification of array bounds for: %s",                       // 14
    "Illegal numeric constant",                                            // 15
    "Numeric overflow",                                                    // 16
    "Numeric underflow",                                                   // 17
    "",                                                                    // 18
    "PROPERTY GET and SET must have same data type",                       // 19
    "Illegal string length constant for: %s",                              // 20
    "Illegal constant expression for: %s",                                 // 21
    "Illegal array bound for: %s",                                         // 22
    "Duplicate option",                                                    // 23
    "Illegal STATIC on: %s",                                               // 24
    "Illegal value for OPTION BASE",                                       // 25
    "Variable not declared: %s",                                           // 26
    "Illegal parenthesized reference: %s",                                 // 27
    "Cannot subclass: %s",                                                 // 28
    "Maximum array dimensions (8) exceeded: %s",                           // 29
    "Wrong number of array subscripts for: %s",                            // 30
    "List reference must contain exactly one subscript: %s",               // 31
    "Function reference must be followed by (): %s",                       // 32
    "Illegal BYVAL",                                                       // 33
    "Variable required: %s",                                               // 34
    "Illegal reference to: %s",                                            // 35
    "Not a sub name: %s",                                                  // 36
    "Derived class may not be PUBLIC when parent is PRIVATE: %s",          // 37
    "Arguments not legal in declaration of: %s",                           // 38
    "Illegal scope for PUBLIC or PRIVATE on: %s",                          // 39
    "Not an instance name: %s",                                            // 40
    "Not a member: %s",                                                    // 41
    "Wrong number of arguments for: %s",                                   // 42
    "Illegal BYVAL on arguments to: %s",                                   // 43
    "Type mismatch on: %s",                                                // 44
    "Missing argument for: %s",                                            // 45
    "Illegal pass by value: %s",                                           // 46
    "Unterminated %REM block",                                             // 47
    "Unterminated multiline string",                                       // 48
    "Duplicate label: %s",                                                 // 49
    "LISTTAG argument is not a FORALL alias variable",                     // 50
    "Undefined label: %s",                                                 // 51
    "FOR count variable already in use: %s",                               // 52
    "Name does not match FOR count variable: %s",                          // 53
    "Illegal reference to named constant: %s",                             // 54
    "",                                                                    // 55
    "Illegal TO in reference to: %s",                                      // 56
    "Illegal single-line IF",                                              // 57
    "Parentheses required for array or list argument: %s",                 // 58
    "Statement is illegal outside of a subprogram",                        // 59
    "Illegal ON ERROR statement",                                          // 60
    "Illegal use of NEW or DELETE",                                        // 61
    "Out of memory",                                                       // 62
    "",                                                                    // 63
    "",                                                                    // 64
    "Illegal EXIT %s",                                                     // 65
    "Error number must be INTEGER constant: %s",                           // 66
    "Error number must be INTEGER",                                        // 67
    "Bounds must be specified in REDIM of: %s",                            // 68
    "Label is illegal outside of a subprogram",                            // 69
    "Cannot open included file: %s",                                       // 70
    "Illegal empty parentheses on: %s",                                    // 71
    "",                                                                    // 72
    "Storage class or visibility does not match forward declaration: %s",  // 73
    "Function return type does not match forward declaration: %s",         // 74
    "Argument type does not match forward declaration: %s",                // 75
    "Number of arguments does not match forward declaration: %s",          // 76
    "Illegal use of NEW on array or list declaration: %s",                 // 77
    "Declaration not valid in TYPE scope: %s",                             // 78
    "End-of-line",                                                         // 79
    "Size of data cannot exceed 64K in this scope",                        // 80
    "Illegal RESUME statement",                                            // 81
    "Illegal data type for external argument: %s",                         // 82
    "Named product class instance not valid here",                         // 83
    "Illegal function return type for: %s",                                // 84
    "Illegal data type for argument: %s",                                  // 85
    "Illegal ANY: %s",                                                     // 86
    "Too many arguments for: %s",                                          // 87
    "Not an array or list: %s",                                            // 88
    "Illegal REDIM on: %s",                                                // 89
    "Not a product class: %s",                                             // 90
    "Illegal construction of type instance: %s",                           // 91
    "Illegal product constant: %s",                                        // 92
    "Illegal property type for: %s",                                       // 93
    "Illegal use of ERASE",                                                // 94
    "Not a product class instance: %s",                                    // 95
    "Array size exceeds maximum: %s",                                      // 96
    "",                                                                    // 97
    "Member declared in a parent class: %s",                               // 98
    "Method signature does not match parent method: %s",                   // 99
    "Method was declared as something else in a parent: %s",               // 100
    "Property was declared as something else in a parent: %s",             // 101
    "Property type does not match parent property: %s",                    // 102
    "Illegal PRIVATE declaration of: %s",                                  // 103
    "Illegal PUBLIC declaration of: %s",                                   // 104
    "PROPERTY SET not defined for: %s",                                    // 105
    "PROPERTY GET not defined for: %s",                                    // 106
    "TYPE declaration has no members",                                     // 107
    "%s",                                                                  // 108
    "Illegal OPTION BASE after array declaration",                         // 109
    "ME not valid outside of class scope",                                 // 110
    ".. not valid outside of class scope",                                 // 111
    "Name was forward declared as something else: %s",                     // 112
    "Illegal type suffix on FORALL alias variable: %s",                    // 113
    "FORALL alias variable is not of same data type: %s",                  // 114
    "Illegal reference to FORALL alias variable: %s",                      // 115
    "",                                                                    // 116
    "SET may only be used on class instance assignments",                  // 117
    "SET required on class instance assignment",                           // 118
    "TYPE may not have instance of itself as a member: %s",                // 119
    "Unterminated %s block",                                               // 120
    "Expected: ",                                                          // 121
    "Statement",                                                           // 122
    "Expression",                                                          // 123
    "Identifier",                                                          // 124
    "Operator",                                                            // 125
    "End-of-statement",                                                    // 126
    "Data type",                                                           // 127
    "String constant",                                                     // 128
    "Error number",                                                        // 129
    "Label",                                                               // 130
    "0",                                                                   // 131
    "1",                                                                   // 132
    "Not a PUBLIC member: %s",                                             // 133
    "Maximum number of errors reached",                                    // 134
    "Illegal character after continuation character",                      // 135
    "PUBLIC %s is declared in another module",                             // 136
    "Illegal DEFtype statement after declaration",                         // 137
    "Unknown statement",                                                   // 138
    "Statement is illegal in a subprogram",                                // 139
    "",                                                                    // 140
    "INCLUDE filename must be a string constant",                          // 141
    "Member of PUBLIC class is instance of a PRIVATE class: %s",           // 142
    "Wrong number of arguments to constructor for class: %s",              // 143
    "Illegal pass by value",                                               // 144
    "Illegal reference to array or list: %s",                              // 145
    "Illegal type suffix on keyword: %s",                                  // 146
    "",                                                                    // 147
    "Compiler statement stack overflow at: %s",                            // 148
    "Illegal call to: %s",                                                 // 149
    "DELETE not valid on: %s",                                             // 150
    "Too many items specified in input/output statement",                  // 151
    "Too many labels specified in ON..GOTO statement",                     // 152
    "FORALL alias variable already in use: %s",                            // 153
    "Class is not a parent of this class: %s",                             // 154
    "Member is not a subprogram: %s",                                      // 155
    "Illegal OPTION PUBLIC after declaration",                             // 156
    "Illegal executable code at the module level",                         // 157
    "Illegal PUBLIC instance of PRIVATE class or type: %s",                // 158
    "ISELEMENT argument is not a reference to a list",                     // 159
    "Illegal constructor clause on: %s",                                   // 160
    "Parent SUB NEW has arguments, SUB NEW is required for: %s",           // 161
    "Illegal USE statement after declaration",                             // 162
    "Event handler must be a MerokScript SUB: %s",                         // 163
    "FORALL alias variable was previously declared: %s",                   // 164
    "Illegal OPTION DECLARE after implicit declaration",                   // 165
    "Illegal use of array or list element as FORALL target",               // 166
    "Wrong data type for event handler argument: %s",                      // 167
    "Too many nested INCLUDEs",                                            // 168
    "SUB NEW arguments do not match parent's SUB NEW arguments",           // 169
    "PROPERTY GET and SET must have same storage class and visibility",    // 170
    "Statement illegal in TYPE block: %s",                                 // 171
    "Statement illegal in CLASS block: %s",                                // 172
    "Illegal name for class or type: %s",                                  // 173
    "DIM required on declarations in this scope",                          // 174
    "Token is too long",                                                   // 175
    "PUBLIC is not allowed in this module",                                // 176
    "Use list module not found",                                           // 177
    "Duplicate forward declaration: %s",                                   // 178
    "FOR count variable must be a scalar variable: %s",                    // 179
    "Expected expression before end of argument list for: %s",             // 180
    "Illegal use of property: %s",                                         // 181
    "File contains too many source lines",                                 // 182
    "Declaration of external subprogram is not legal inside a class",      // 183
    "Maximum allowable code size exceeded",                                // 184
    "Maximum allowable data size exceeded",                                // 185
    "Maximum allowable symbol table size exceeded",                        // 186
    "Constant",                                                            // 187
    "Unterminated string constant",                                        // 188
    "Illegal character after %INCLUDE directive",                          // 189
    "Numeric constant",                                                    // 190
    "Size of data cannot exceed 32K in this scope",                        // 191
    "Unterminated square bracket reference",                               // 192
    "Relational operator",                                                 // 193
    "CASE ELSE must be the last CASE in a SELECT statement",               // 194
};

}  // namespace merok::script
