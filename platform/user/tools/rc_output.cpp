/*
 * Renders a finished Compilation as text and returns it; nothing here opens or writes a file. The
 * generated source takes two passes over the resources: the first writes each non-empty payload as
 * a byte array numbered by its position, the second writes table rows that point to those arrays
 * by the same number. Both passes must therefore agree on the order and on which resources have no
 * array. The list of files read becomes a single make rule.
 */
#include "platform/user/tools/rc_output.h"

#include <cstdio>

namespace merok::user::rc {
namespace {

// A C string literal of bytes that are printable ASCII apart from quotes and backslashes.
std::string Literal(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        auto u = static_cast<unsigned char>(c);
        // An octal escape ends after three digits, so a digit that follows stays its own
        // character: byte 7 then '1' gives \0071. Escaping the question mark keeps trigraphs from
        // forming.
        if (u < 0x20 || u > 0x7E || c == '"' || c == '\\' || c == '?') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string KeyText(const Key& k) {
    return k.text.empty() ? "{" + std::to_string(k.id) + ", nullptr}"
                          : "{0, " + Literal(k.text) + "}";
}

}  // namespace

std::string CppSource(const Compilation& c, const std::string& symbol, const std::string& source) {
    std::string ns, name = symbol;
    if (auto colon = symbol.rfind("::"); colon != std::string::npos) {
        ns = symbol.substr(0, colon);
        name = symbol.substr(colon + 2);
    }
    std::string out =
        "// Written by the resource compiler from " + source + "; not to be edited.\n";
    out += "#include <cstddef>\n#include <cstdint>\n\n";
    out += "#include \"platform/kernel/resource_table.h\"\n\n";
    out += "namespace {\n\n";
    for (std::size_t i = 0; i < c.resources.size(); ++i) {
        const auto& bytes = c.resources[i].bytes;
        if (bytes.empty()) continue;
        out += "const std::uint8_t kData" + std::to_string(i) + "[] = {";
        for (std::size_t b = 0; b < bytes.size(); ++b) {
            out += b % 16 == 0 ? "\n    " : " ";
            out += std::to_string(bytes[b]) + ",";
        }
        out += "\n};\n";
    }
    out += "\n}  // namespace\n\n";
    if (!ns.empty()) out += "namespace " + ns + " {\n\n";
    // A const at namespace scope has internal linkage unless declared extern first, so these
    // declarations let other sources link to the table.
    out += "extern const merok::kernel::ResourceEntry " + name + "[];\n";
    out += "extern const std::size_t " + name + "Count;\n\n";
    out += "const merok::kernel::ResourceEntry " + name + "[] = {\n";
    for (std::size_t i = 0; i < c.resources.size(); ++i) {
        const auto& r = c.resources[i];
        std::string data = r.bytes.empty() ? "nullptr" : "kData" + std::to_string(i);
        out += "    {" + KeyText(r.type) + ", " + KeyText(r.name) + ", " + data + ", " +
               std::to_string(r.bytes.size()) + "},\n";
    }
    // An array needs at least one element, so an empty table gets a filler row while its Count
    // stays 0.
    if (c.resources.empty()) out += "    {{0, nullptr}, {0, nullptr}, nullptr, 0},\n";
    out += "};\n";
    out += "const std::size_t " + name + "Count = " + std::to_string(c.resources.size()) + ";\n";
    if (!ns.empty()) out += "\n}  // namespace " + ns + "\n";
    return out;
}

std::string DependencyFile(const Compilation& c, const std::string& target) {
    std::string out = target + ":";
    for (const auto& f : c.files) {
        out += " ";
        for (char ch : f.string()) {
            // make splits prerequisites at spaces, hence the backslash.
            if (ch == ' ') out += '\\';
            out += ch;
        }
    }
    return out + "\n";
}

}  // namespace merok::user::rc
