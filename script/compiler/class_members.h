// Members of classes as the compiler and the code generator look them up: script CLASSes of
// this module, CLASSes of used modules (through their reference records) and product (host)
// classes, whose members and parents are found by class id through the session's class-id
// table. Events of product classes and the signature check of their handlers live here too.
//
// Every answer is a symbol offset together with the module whose symbol block holds it;
// offsets stay valid when a block grows, addresses would not.
#pragma once

#include <cstdint>
#include <string_view>

#include "script/core/module_image.h"

namespace merok::script {

struct ClassSymbol {
    ScriptModule* module = nullptr;
    std::uint16_t symbol = 0;
    explicit operator bool() const { return module != nullptr && symbol != 0; }
};

// The class registered under a product class id, as the asking module should name it: the
// class symbol when the class lives in module, else a product class of that name and id in
// module's table 2 (a copy made by an earlier import), else the registered symbol in the module
// that defines it. Empty for id 0, an unknown id, or a defining module that has gone.
ClassSymbol FindClassById(std::uint16_t classId, ScriptModule& module);

// The member `name` of the class at classSymbol in module (a TYPE, a script CLASS, a reference
// to another module's CLASS, or a product class), searched through the class's parents:
// - script CLASS: its member table, then its parent class symbol, and so on;
// - CLASS of another module (reference record): FindMemberOfImportedClass;
// - product class: its member table, then the member table of the registered class with the
//   same id, then its parent class id (FindClassById), and so on.
// With import set, a hit outside module is made known in module first (a product member is
// copied into the member table of the module's record of its class; a script member becomes a
// member reference), so the answer's module is then always module. Empty when not found.
ClassSymbol FindClassMember(std::uint16_t classSymbol, std::string_view name, bool import,
                            ScriptModule& module);

// The member `name` of the CLASS that the reference record classRef (table 3 of module) names,
// searched in the defining module's class and then in its script parents (each parent is
// imported once and kept in the reference). A hit becomes a member reference (flags 0x40 | 3,
// prefix: the class reference that holds it, then the member's offset in the defining module)
// in the member table of the class reference, PUBLIC kept when the member is PUBLIC, so callers
// can report "Not a PUBLIC member". 0 when not found. Raises the run-time errors of
// ResolveExternalName when the class reference cannot be bound.
std::uint16_t FindMemberOfImportedClass(std::uint16_t classRef, std::string_view name,
                                        ScriptModule& module);

// The event id of the event `name` of the product class at classSymbol in module, or -1. The
// offset of the event's list record goes to record.
int FindClassEvent(std::uint16_t classSymbol, std::string_view name, std::uint16_t& record,
                   ScriptModule& module);

// Checks an ON EVENT handler against the event (its list record in the class's module): the
// handler takes the event source first, then one parameter per event argument with equal types
// (the by-value bit ignored); the source must be an object of a product class with the event's
// class id. A registered or external handler is checked by its compact type list. Answers 0, 42
// "Wrong number of arguments" or 167 "Wrong data type for event handler argument". The handler's
// defining symbol (references followed) goes to resolved.
std::uint16_t CheckEventHandler(ClassSymbol cls, ClassSymbol handler, std::uint16_t eventRecord,
                                ClassSymbol& resolved);

// Event 31 to the host of a module compiled with flag 8 (state flag 16): a product object, or
// a member of its class, is used. procedure: the procedure being compiled (0 at module level);
// objectVariable: the object variable's symbol, or 0 with the bracketed object's text in
// bracketName; member: the product property or method, or 0 for the object itself; notValue:
// an assignment target or a call.
void ReportProductMemberUse(std::uint16_t procedure, std::uint16_t objectVariable,
                            std::string_view bracketName, std::uint16_t member, bool notValue,
                            ScriptModule& module);

}  // namespace merok::script
