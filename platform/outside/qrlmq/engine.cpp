// The query engine's requests: what each request word does on each model.
#include "platform/outside/qrlmq/engine.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace merok::qrlmq {

// The passwords of the levels are overwritten in place when the specification goes, so they do not
// stay readable in freed memory.
ConnectionSpec::~ConnectionSpec() {
    for (Level& l : levels) Wipe(l.password);
}

// An open connection kept between requests. RunLevel creates it with a count of 0 on ESTABLISH;
// INCR_REFCOUNT and DECR_REFCOUNT move the count afterwards.
struct Engine::Pooled {
    // PoolKey's text for the target it was opened with; Find compares nothing else.
    std::string key;
    std::unique_ptr<Connection> connection;
    int references = 0;
};

// A connection specification after Resolve: model recognised, names trimmed, SQLite path worked
// out. The destructor wipes the password, and a copy, such as the one Browse makes to list
// databases, wipes its own.
struct Engine::Target {
    Model model = Model::kLocal;
    std::string server, database, user, password, charset;
    std::string path;  // SQLite: the resolved file
    ~Target() { Wipe(password); }
};

namespace {

// Longest error text handed back, in bytes; Filter cuts to it.
constexpr std::size_t kMessageMax = 255;

// Strips blanks and tabs but not line breaks. The result points into the argument, so when that is
// a temporary the view must be used up or copied within the same expression, as the callers here
// do.
std::string_view TrimView(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Text of a request cell: text as it stands, a whole number as its digits, and an empty string for
// other kinds, a fractional number included. A level given as the number 3 or as the text "3"
// therefore reads the same.
std::string CellString(const Grid& g, int r, int c) {
    Cell cell = g.At(r, c);
    if (cell.kind == Cell::Kind::kText) return cell.text;
    if (cell.kind == Cell::Kind::kLong) return std::to_string(static_cast<long long>(cell.number));
    return {};
}

// A result of our own making: named text columns and rows of texts.
class TextRow : public RowView {
public:
    // Keeps a reference, not a copy: the cells must outlive the row. Emit builds one per row just
    // for the length of the call.
    explicit TextRow(const std::vector<std::optional<std::string>>& cells) : cells_(cells) {}
    int Count() const override { return static_cast<int>(cells_.size()); }
    Value::Kind KindOf(int i) const override {
        return cells_[static_cast<std::size_t>(i)] ? Value::Kind::kText : Value::Kind::kNull;
    }
    std::string_view Text(int i) const override {
        const auto& c = cells_[static_cast<std::size_t>(i)];
        return c ? std::string_view(*c) : std::string_view();
    }
    // Text that does not start with a number, and null, gives 0; the same holds for Real.
    std::int64_t Integer(int i) const override { return std::atoll(std::string(Text(i)).c_str()); }
    double Real(int i) const override { return std::atof(std::string(Text(i)).c_str()); }

private:
    const std::vector<std::optional<std::string>>& cells_;
};

using TextTable = std::vector<std::vector<std::optional<std::string>>>;

void Emit(Reply& reply, const std::vector<FieldInfo>& fields, const TextTable& rows) {
    reply.Fields(fields);
    for (const auto& r : rows) reply.Row(TextRow(r));
}

// Collects a statement's rows as texts.
class Collector : public ResultSink {
public:
    void Fields(const std::vector<FieldInfo>&) override {}
    // Copies the values, since the views a row gives out are good for the current row at most.
    // Null becomes an empty optional, which keeps it apart from a text of no length.
    void Row(const RowView& row) override {
        std::vector<std::optional<std::string>> cells;
        for (int i = 0; i < row.Count(); ++i) {
            Value::Kind k = row.KindOf(i);
            if (k == Value::Kind::kNull)
                cells.emplace_back();
            else if (k == Value::Kind::kInteger)
                cells.emplace_back(std::to_string(row.Integer(i)));
            else if (k == Value::Kind::kReal) {
                char buf[40];
                // Fifteen significant digits keep a stored 0.1 as 0.1 where seventeen would show
                // 0.10000000000000001; the longest such text is well under the 40 bytes of the
                // buffer.
                std::snprintf(buf, sizeof buf, "%.15g", row.Real(i));
                cells.emplace_back(buf);
            } else
                cells.emplace_back(std::string(row.Text(i)));
        }
        rows.push_back(std::move(cells));
    }
    TextTable rows;
};

FieldInfo TextField(std::string name, std::int32_t size = 255) {
    return {std::move(name), "TEXT", size};
}

Statement Fixed(std::string text, std::vector<Value> params = {}) {
    return {std::move(text), std::move(params)};
}

// Masks the passwords in an error text before it leaves the engine, because a driver's message may
// repeat what it was given. Execute passes the password of each level.
std::string Filter(std::string message, const std::vector<std::string>& secrets) {
    for (const std::string& s : secrets) {
        // An empty text is found at position 0 of any message, so without this skip the loop below
        // would not end.
        if (s.empty()) continue;
        for (std::size_t p; (p = message.find(s)) != std::string::npos;)
            message.replace(p, s.size(), "****");
    }
    // The cut comes after the masking: cutting first could split a password at the boundary, and
    // its remaining front part would no longer be matched.
    if (message.size() > kMessageMax) message.resize(kMessageMax);
    return message;
}

// Compares whole path components, so "x/../y" is caught while a name such as "a..b" passes.
bool HasParentStep(const std::filesystem::path& p) {
    for (const auto& part : p)
        if (part == "..") return true;
    return false;
}

}  // namespace

Engine::Engine(std::string base) : base_(std::move(base)) {}
Engine::~Engine() {
    CloseAll();
}

// Dropping the entries destroys their connections, whatever their reference counts say.
void Engine::CloseAll() {
    pool_.clear();
}

std::size_t Engine::OpenCount() const {
    return pool_.size();
}

// Returns -1 both when the specification does not resolve and when no connection is pooled for it;
// 0 means pooled but not yet counted by an INCR_REFCOUNT.
int Engine::References(const ConnectionSpec& spec) const {
    try {
        Pooled* p = Find(Resolve(spec));
        return p ? p->references : -1;
    } catch (...) {
        return -1;
    }
}

// Turns the level matrix into a Target. Levels are matched first by their kind label, then by
// position for unlabelled ones. Throws RequestError for an unknown or missing model and for a path
// that is not accepted, and opens nothing itself.
Engine::Target Engine::Resolve(const ConnectionSpec& spec) const {
    Target t;
    t.charset = spec.charset;
    const Level* by_kind[3] = {};
    static const char* kKinds[3] = {"Model", "Server", "Database"};
    // Labelled levels may come in any order, but just the first three are looked at; if two carry
    // the same label, the later one wins.
    for (std::size_t i = 0; i < spec.levels.size() && i < 3; ++i) {
        for (int k = 0; k < 3; ++k)
            if (EqualsNoCase(TrimView(spec.levels[i].kind), kKinds[k]))
                by_kind[k] = &spec.levels[i];
    }
    // A level with a blank label stands for the kind of its position, unless a labelled one
    // already took that kind. Three unlabelled levels with the values LOCAL, blank and stock.db
    // give model LOCAL, no server and database stock.db.
    for (int k = 0; k < 3; ++k)
        if (!by_kind[k] && static_cast<std::size_t>(k) < spec.levels.size() &&
            TrimView(spec.levels[static_cast<std::size_t>(k)].kind).empty())
            by_kind[k] = &spec.levels[static_cast<std::size_t>(k)];
    // Without a model level the name is empty, matches none of the words below and ends in the
    // unknown model error.
    std::string model = by_kind[0] ? std::string(TrimView(by_kind[0]->value)) : "";
    if (EqualsNoCase(model, "LOCAL") || EqualsNoCase(model, "SQLITE"))
        t.model = Model::kLocal;
    else if (EqualsNoCase(model, "POSTGRES") || EqualsNoCase(model, "POSTGRESQL"))
        t.model = Model::kPostgres;
    else if (EqualsNoCase(model, "DRAVI"))
        t.model = Model::kDravi;
    else if (EqualsNoCase(model, "CORVANE"))
        t.model = Model::kCorvane;
    else
        throw RequestError(kStatusUnknownModel, "unknown model \"" + model.substr(0, 40) + "\"");
    if (by_kind[1]) t.server = std::string(TrimView(by_kind[1]->value));
    if (by_kind[2]) t.database = std::string(TrimView(by_kind[2]->value));
    // The ID and password are taken together from one level, the database's before the server's,
    // so an ID of one level is not paired with a password of the other.
    for (const Level* l : {by_kind[2], by_kind[1]}) {
        if (l && (!l->id.empty() || !l->password.empty())) {
            t.user = l->id;
            t.password = l->password;
            break;
        }
    }
    // These two models are SQLite files, so the names become a path. With base /data and database
    // sub\stock.db the path is /data/sub/stock.db; an absolute name is used as it is.
    if (t.model == Model::kLocal || t.model == Model::kDravi) {
        std::string name = t.database;
        if (name.empty() && t.model == Model::kDravi) name = "JORCONN.QDF";
        for (char& c : name)
            if (c == '\\') c = '/';
        std::filesystem::path dir = base_;
        // For this model the server is a directory that replaces the base directory; it must be
        // absolute, since there is nothing to resolve it against.
        if (t.model == Model::kDravi && !t.server.empty() && !EqualsNoCase(t.server, "[Local]")) {
            std::filesystem::path s = t.server;
            if (!s.is_absolute())
                throw RequestError(kStatusConnect, "the Dravi server is not reachable");
            dir = s;
        }
        std::filesystem::path p = name;
        // An empty name leaves the path empty rather than naming the directory itself; Open relies
        // on this case being refused for the local model.
        if (!name.empty() && p.is_relative()) {
            if (HasParentStep(p))
                throw RequestError(kStatusConnect, "a database name may not leave its directory");
            p = dir / p;
        }
        t.path = p.string();
    }
    return t;
}

// Identity of a pooled connection. The password is left out on purpose of lookup: later requests
// may come without it and must still find the connection that ESTABLISH opened.
std::string Engine::PoolKey(const Target& t) const {
    std::string key = std::to_string(static_cast<int>(t.model));
    // The unit separator in front of the fields keeps neighbours apart: server "ab" with database
    // "c" and server "a" with database "bc" give different keys.
    for (const std::string* s : {&t.server, &t.database, &t.user, &t.path, &t.charset})
        key += '\x1f' + *s;
    return key;
}

// The pointer stays good while the entry is in the pool, even if the vector grows, because the
// vector holds pointers to the entries and not the entries themselves.
Engine::Pooled* Engine::Find(const Target& t) const {
    std::string key = PoolKey(t);
    for (const auto& p : pool_)
        if (p->key == key) return p.get();
    return nullptr;
}

// Opens a new connection for the target and does not pool it; RunLevel does that when it is
// wanted. Failures leave as RequestError or CredentialError.
std::unique_ptr<Connection> Engine::Open(const Target& t) {
    switch (t.model) {
        case Model::kLocal:
        case Model::kDravi:
            // SQLite takes an empty file name as a request for a temporary database, so a missing
            // name has to be stopped here or it would appear to work.
            if (t.database.empty() && t.model == Model::kLocal)
                throw RequestError(kStatusConnect, "no database file is named");
            // The second argument opens the Dravi file read-only, matching the words Run lets
            // through for that model.
            return OpenSqlite(t.path, t.model == Model::kDravi);
        case Model::kPostgres: {
            // Filled by position, so the order must follow the members of ConnectParams; the last
            // one is read_only.
            ConnectParams p{t.server, t.database, t.user, t.password, t.charset, false};
            used_password_ = !t.password.empty();
            return OpenPostgres(std::move(p));
        }
        case Model::kCorvane:
            break;
    }
    throw RequestError(kStatusUnsupported, "this model runs no statements");
}

// Entry point for a request: runs it and turns exceptions into a status and a filtered message.
// Fields or rows already given to the reply before a failure are not taken back here, so the
// status decides whether the result counts.
std::uint16_t Engine::Execute(const ConnectionSpec& spec, const Grid& request, Reply& reply,
                              std::string& message) {
    message.clear();
    used_password_ = false;
    std::vector<std::string> secrets;
    // Copies are taken up front so that Filter can still mask the passwords after Run has failed;
    // they are wiped below once the message is finished.
    for (const Level& l : spec.levels) secrets.push_back(l.password);
    std::uint16_t status = kStatusOk;
    try {
        Run(spec, request, reply);
    } catch (const CredentialError& e) {
        // The rows the connection registry reads: ID and password needed ("1") or refused ("?").
        std::vector<FieldInfo> fields = {TextField("LEVEL"), TextField("KIND"), TextField("VALUE"),
                                         TextField("ID"), TextField("PASSWORD")};
        // Refusal, bit 4, overrides the other bits. A value of 3 gives "1" and "1", 2 gives an
        // empty ID and "1", and 4 gives "?" in both.
        std::string id = e.missing() & 4 ? "?" : e.missing() & 1 ? "1" : "";
        std::string pw = e.missing() & 4 ? "?" : e.missing() & 2 ? "1" : "";
        Emit(reply, fields, {{std::string("3"), std::string("Database"), std::string(), id, pw}});
        status = kStatusCredentials;
        message = e.what();
    } catch (const RequestError& e) {
        // This handler and the one for credentials must stand before the one for std::exception,
        // which would otherwise take them and lose their own status.
        status = e.status();
        message = e.what();
    } catch (const std::bad_alloc&) {
        status = kStatusDatabase;
        message = "out of memory";
    } catch (const std::exception& e) {
        status = kStatusDatabase;
        message = e.what();
    }
    message = Filter(std::move(message), secrets);
    for (std::string& s : secrets) Wipe(s);
    return status;
}

// Handles the words that need no connection, or find their own, first; then checks the word and
// the model, and only then finds or opens a connection. A request that is refused by these checks
// therefore opens nothing.
void Engine::Run(const ConnectionSpec& spec, const Grid& request, Reply& reply) {
    std::string word = Upper(TrimView(CellString(request, 1, 1)));
    // Resolved before the word is checked, so with both an unknown model and an unknown word the
    // model is what gets reported.
    Target t = Resolve(spec);
    if (word == "ESTABLISH" || word == "INCR_REFCOUNT" || word == "DECR_REFCOUNT") {
        RunLevel(word, t, request, reply);
        return;
    }
    if (word == "BROWSE") {
        Browse(t, spec, "LEVEL", reply);
        return;
    }
    // The word is already in upper case, and 7 is the length of "BROWSE " with its blank: "browse
    // tables" leaves TABLES. The view points into word, which outlives the call.
    if (word.rfind("BROWSE ", 0) == 0) {
        Browse(t, spec, TrimView(std::string_view(word).substr(7)), reply);
        return;
    }
    if (word == "REPLICATE")
        throw RequestError(kStatusUnsupported, "replication needs the Dravi server");
    if (word == "EXPORT") {
        Export(t, request, reply);
        return;
    }
    // The last branch of the chain below has no test of its own; this check is what ensures that
    // it is reached for LIST_CHARSETS alone. A new word needs an entry here and a branch there.
    bool known = word == "SELECT" || word == "INSERT_ROW" || word == "UPDATE_ROW" ||
                 word == "DELETE_ROW" || word == "VENDOR_SELECT" || word == "VENDOR_COMMAND" ||
                 word == "VENDOR" || word == "LIST_OBJECTS" || word == "DESCRIBE_OBJECT" ||
                 word == "LIST_CHARSETS";
    if (!known)
        throw RequestError(kStatusUnknownRequest, "unknown request \"" + word.substr(0, 40) + "\"");
    if (t.model == Model::kCorvane)
        throw RequestError(kStatusUnsupported, "the export model answers only exports");
    if (t.model == Model::kDravi && word != "SELECT" && word != "LIST_OBJECTS" &&
        word != "DESCRIBE_OBJECT")
        throw RequestError(kStatusUnsupported, "the connection database is read only");

    // Without a pooled connection one is opened for this request alone and closes when the
    // function returns. A transaction or other session state can thus carry over to a later
    // request only on a pooled connection.
    std::unique_ptr<Connection> transient;
    Pooled* pooled = Find(t);
    if (!pooled) transient = Open(t);
    Connection& c = pooled ? *pooled->connection : *transient;
    bool pg = c.dialect() == Dialect::kPostgres;

    if (word == "SELECT") {
        SelectTree tree = ParseSelect(request);
        SelectPlan plan = BuildSelect(tree, c.dialect());
        // The text is handed to the reply before the run, so that it is there even when the
        // statement fails.
        reply.QueryText(plan.statement.text);
        // The plan supplies the row limit and the column names and types that win over the
        // driver's; the final true permits reading through a cursor.
        RunOptions o{plan.limit, &plan.columns, true};
        RunResult r = c.Run(plan.statement, &reply, o);
        if (r.more) reply.Note("LIMIT REACHED");
    } else if (word == "INSERT_ROW" || word == "UPDATE_ROW" || word == "DELETE_ROW") {
        // A vendor command may have left a transaction open. RunEdit begins its own and rolls back
        // on failure, which would throw away the user's pending work along with the edit.
        if (c.InTransaction())
            throw RequestError(kStatusDatabase,
                               "a transaction is open: rows are not edited inside it");
        RunEdit(c, ParseEdit(request), reply);
    } else if (word == "VENDOR_SELECT" || word == "VENDOR_COMMAND" || word == "VENDOR") {
        // The short form carries its statement beside the word in row 1; the two longer forms have
        // it at the start of row 2.
        std::string text = word == "VENDOR" ? CellString(request, 1, 2) : CellString(request, 2, 1);
        if (TrimView(text).empty()) throw RequestError(kStatusVendorRefused, "no statement");
        reply.QueryText(text);
        // The text must be a single statement, which RunVendor enforces. VENDOR_SELECT asks for a
        // read-only run; the other two may change data. No limit is passed, so the rows are all
        // handed on.
        c.RunVendor(text, word == "VENDOR_SELECT", &reply);
    } else if (word == "LIST_OBJECTS") {
        // Both queries give owner, name and type in this order, as Emit's fields expect. SQLite
        // has no owners, so its column is an empty text.
        Statement s = pg ? Fixed(
                               "SELECT table_schema, table_name, CASE table_type WHEN 'VIEW' "
                               "THEN 'VIEW' ELSE 'TABLE' END FROM information_schema.tables "
                               "WHERE table_schema NOT IN ('pg_catalog', 'information_schema') "
                               "ORDER BY 1, 2")
                         : Fixed(
                               "SELECT '', name, upper(type) FROM sqlite_schema WHERE type IN "
                               "('table', 'view') AND name NOT LIKE 'sqlite_%' ORDER BY 2");
        Collector rows;
        c.Run(s, &rows);
        reply.QueryText(s.text);
        Emit(reply, {TextField("OWNER"), TextField("NAME"), TextField("TYPE")}, rows.rows);
    } else if (word == "DESCRIBE_OBJECT") {
        // Row 2 holds the owner in column 2 and the name in column 3. A blank owner means the
        // current schema on PostgreSQL and no particular schema on SQLite.
        std::string owner = std::string(TrimView(CellString(request, 2, 2)));
        std::string name = std::string(TrimView(CellString(request, 2, 3)));
        if (name.empty()) throw RequestError(kStatusSyntax, "no object named");
        Statement s;
        // The three queries below must return the same five columns: name, declared type,
        // character length or null, nullable, and primary key. The loop after them picks values by
        // these positions.
        if (pg) {
            s = Fixed(
                "SELECT c.column_name, c.data_type, c.character_maximum_length, c.is_nullable, "
                "CASE WHEN EXISTS (SELECT 1 FROM information_schema.table_constraints t JOIN "
                "information_schema.key_column_usage k ON k.constraint_name = t.constraint_name "
                "AND k.table_schema = t.table_schema AND k.table_name = t.table_name WHERE "
                "t.constraint_type = 'PRIMARY KEY' AND t.table_schema = c.table_schema AND "
                "t.table_name = c.table_name AND k.column_name = c.column_name) THEN 'YES' ELSE "
                "'NO' END FROM information_schema.columns c WHERE c.table_schema = "
                "COALESCE(CAST($1 AS TEXT), current_schema()) AND c.table_name = $2 ORDER BY "
                "c.ordinal_position",
                {owner.empty() ? Value::Null() : Value::Text(owner), Value::Text(name)});
        } else if (owner.empty()) {
            s = Fixed(
                "SELECT name, type, NULL, CASE WHEN \"notnull\" = 0 AND pk = 0 THEN 'YES' ELSE "
                "'NO' END, "
                "CASE WHEN pk > 0 THEN 'YES' ELSE 'NO' END FROM pragma_table_info(?1)",
                {Value::Text(name)});
        } else {
            s = Fixed(
                "SELECT name, type, NULL, CASE WHEN \"notnull\" = 0 AND pk = 0 THEN 'YES' ELSE "
                "'NO' END, "
                "CASE WHEN pk > 0 THEN 'YES' ELSE 'NO' END FROM pragma_table_info(?1, ?2)",
                {Value::Text(name), Value::Text(owner)});
        }
        Collector rows;
        c.Run(s, &rows);
        // A table that does not exist gives no rows here rather than an error, so the empty result
        // has to be turned into one.
        if (rows.rows.empty())
            throw RequestError(kStatusDatabase, "no such object: " + name.substr(0, 64));
        for (auto& r : rows.rows) {
            std::string declared = r[1].value_or("");
            std::string type = TypeNameOfDeclared(declared);
            if (type.empty()) type = "TEXT";
            std::string size = r[2] ? *r[2] : std::string();
            // Without a length from the database the size follows from the type: 4 for INTEGER, 0
            // for BYTE, 8 for the rest, and for TEXT the number in the declaration's parentheses.
            // A declaration VARCHAR(40) taken as TEXT gives 40, a plain TEXT 32000.
            if (size.empty()) {
                std::size_t open = declared.find('(');
                size = type == "INTEGER" ? "4"
                       : type == "TEXT"
                           ? (open != std::string::npos
                                  ? std::to_string(std::atoi(declared.c_str() + open + 1))
                                  : "32000")
                       : type == "BYTE" ? "0"
                                        : "8";
            }
            // The new row is built in full before it replaces the old one, so reading r on the
            // right is sound. Five values become six, with the declaration as the database wrote
            // it kept at the end.
            r = {r[0], type, size, r[3], r[4], declared};
        }
        reply.QueryText(s.text);
        Emit(reply,
             {TextField("NAME"),
              TextField("TYPE", 16),
              {"SIZE", "INTEGER", 4},
              TextField("NULLABLE", 3),
              TextField("KEY", 3),
              TextField("DECLARED")},
             rows.rows);
    } else {  // LIST_CHARSETS
        Collector rows;
        if (pg) {
            // Encodings are numbered, and PostgreSQL returns an empty name for a number it does
            // not use; the condition drops those.
            Statement s = Fixed(
                "SELECT pg_encoding_to_char(i) FROM generate_series(0, 63) AS i "
                "WHERE pg_encoding_to_char(i) <> '' ORDER BY 1");
            c.Run(s, &rows);
        } else {
            rows.rows.push_back({std::string("WIN1252")});
        }
        Emit(reply, {TextField("CHARSET")}, rows.rows);
    }
}

// Opens and counts pooled connections. A connection lives from ESTABLISH until a DECR_REFCOUNT
// brings its count to 0 or below: after ESTABLISH and two INCR_REFCOUNT, the first DECR_REFCOUNT
// leaves 1 and the second closes it.
void Engine::RunLevel(const std::string& word, const Target& t, const Grid& request, Reply& reply) {
    std::string n = std::string(TrimView(CellString(request, 2, 2)));
    // Exact texts are compared, so "01" or "3x" is refused rather than read as a number.
    int level = n == "1" ? 1 : n == "2" ? 2 : n == "3" ? 3 : 0;
    if (!level) throw RequestError(kStatusSyntax, "a level from 1 to 3 is needed");
    reply.Fields({TextField("LEVEL")});
    if (level < 3) return;  // models and servers are known once named; the database opens
    Pooled* p = Find(t);
    if (word == "ESTABLISH") {
        if (t.model == Model::kCorvane) {
            std::error_code ec;
            // This model has no connection to pool; establishing it is a check that the directory
            // exists. The error code form makes an unreadable path count as missing instead of
            // throwing.
            if (!std::filesystem::is_directory(t.database, ec))
                throw RequestError(kStatusConnect,
                                   "no such directory: " + t.database.substr(0, 128));
            return;
        }
        // A second ESTABLISH does not raise the count; the caller does that with INCR_REFCOUNT.
        if (p) return;  // reused
        auto pooled = std::make_unique<Pooled>();
        pooled->key = PoolKey(t);
        // Opened before the entry joins the pool, so a failed opening leaves the pool as it was.
        pooled->connection = Open(t);
        pool_.push_back(std::move(pooled));
    } else if (word == "INCR_REFCOUNT") {
        if (p) ++p->references;
    } else if (p && --p->references <= 0) {
        for (auto it = pool_.begin(); it != pool_.end(); ++it)
            if (it->get() == p) {
                // Erasing destroys the entry p points to, so the loop must stop here and p may not
                // be used again.
                pool_.erase(it);
                break;
            }
    }
}

// Lists what can be chosen next. An explicit word such as TABLES decides by itself; LEVEL goes by
// how many levels are filled in.
void Engine::Browse(const Target& t, const ConnectionSpec& spec, std::string_view what,
                    Reply& reply) {
    std::vector<FieldInfo> fields = {TextField("NAME"), TextField("KIND")};
    TextTable rows;
    std::size_t depth = 0;
    // Depth is the deepest of the first three levels with a value, gaps included: a model and a
    // database without a server count as 3.
    for (std::size_t i = 0; i < spec.levels.size() && i < 3; ++i)
        if (!TrimView(spec.levels[i].value).empty()) depth = i + 1;
    if (what == "MODELS" || (what == "LEVEL" && depth == 0)) {
        for (const char* m : {"LOCAL", "POSTGRES", "DRAVI", "CORVANE"})
            rows.push_back({std::string(m), std::string("Model")});
    } else if (what == "TABLES") {
        // The open connection when there is one: its password is no longer in the matrix.
        std::unique_ptr<Connection> transient;
        Pooled* pooled = Find(t);
        if (!pooled) transient = Open(t);
        Connection* c = pooled ? pooled->connection.get() : transient.get();
        Collector found;
        c->Run(c->dialect() == Dialect::kPostgres
                   ? Fixed("SELECT table_name FROM information_schema.tables WHERE table_schema "
                           "= current_schema() ORDER BY 1")
                   : Fixed("SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') AND "
                           "name NOT LIKE 'sqlite_%' ORDER BY 1"),
               &found);
        for (auto& r : found.rows) rows.push_back({r[0], std::string("Table")});
    } else if (what != "LEVEL") {
        throw RequestError(kStatusSyntax, "unknown browse");
    } else if (depth == 1) {
        if (t.model != Model::kPostgres)
            rows.push_back({std::string("LOCAL"), std::string("Server")});
    } else if (depth == 2) {
        if (t.model == Model::kPostgres) {
            // PostgreSQL lists its databases from inside one of them, so a copy of the target is
            // pointed at the database postgres. This connection is not pooled and closes at the
            // end of the block.
            Target server = t;
            server.database = "postgres";
            std::unique_ptr<Connection> c = Open(server);
            Collector found;
            c->Run(Fixed("SELECT datname FROM pg_database WHERE NOT datistemplate ORDER BY 1"),
                   &found);
            for (auto& r : found.rows) rows.push_back({r[0], std::string("Database")});
        } else if (t.model != Model::kCorvane) {
            std::error_code ec;
            // With the error code, a directory that cannot be opened gives an empty list rather
            // than a failed request.
            for (const auto& e : std::filesystem::directory_iterator(base_, ec)) {
                std::string ext = Upper(e.path().extension().string());
                if (e.is_regular_file(ec) && (ext == ".DB" || ext == ".SQLITE" || ext == ".QDF"))
                    rows.push_back({e.path().filename().string(), std::string("Database")});
            }
            // Directory order is unspecified; sorting gives a stable list.
            std::sort(rows.begin(), rows.end());
        }
    } else {
        rows.push_back({std::string("Database"), t.database});
    }
    Emit(reply, fields, rows);
}

// Writes the request's grid to a file or into a table. Row 2 holds the format and the name, row 3
// the column labels, row 4 the column types, and the data start at row 6; row 5 is not read.
void Engine::Export(const Target& t, const Grid& g, Reply& reply) {
    int columns = g.Columns();
    std::string name = std::string(TrimView(CellString(g, 2, 2)));
    Cell format_cell = g.At(2, 1);
    // The format may come as a number or as text; text that is no number becomes 0, which the file
    // branch refuses and the table branch does not look at.
    int format = format_cell.kind == Cell::Kind::kLong ? static_cast<int>(format_cell.number)
                                                       : std::atoi(CellString(g, 2, 1).c_str());
    if (name.empty() || name.size() > 128) throw RequestError(kStatusSyntax, "no export name");
    std::vector<std::string> labels;
    for (int c = 1; c <= columns; ++c) {
        std::string l = std::string(TrimView(CellString(g, 3, c)));
        // A blank label is replaced by its position, so the third column without one is COLUMN3.
        labels.push_back(l.empty() ? "COLUMN" + std::to_string(c) : l);
    }
    // Text form of a cell, shared by both branches. No value means an empty cell: nothing between
    // the separators in a file, NULL in a table.
    auto text_of = [](const Cell& cell) -> std::optional<std::string> {
        switch (cell.kind) {
            case Cell::Kind::kEmpty:
                return std::nullopt;
            case Cell::Kind::kText:
            case Cell::Kind::kBytes:
                return cell.text;
            case Cell::Kind::kLong:
                return std::to_string(static_cast<long long>(cell.number));
            case Cell::Kind::kDouble: {
                char buf[40];
                std::snprintf(buf, sizeof buf, "%.15g", cell.number);
                return std::string(buf);
            }
            case Cell::Kind::kDate:
                // The codes 5, 6 and 7 are the date, time and date with time types that
                // ConvertCell and the table branch below use too.
                return DateText(cell.number, 5);
            case Cell::Kind::kTime:
                return DateText(cell.number, 6);
            case Cell::Kind::kDateTime:
                return DateText(cell.number, 7);
        }
        return std::nullopt;
    };
    if (t.model == Model::kCorvane) {
        if (format != 1 && format != 2)
            throw RequestError(kStatusUnsupported,
                               "export formats: 1 comma-separated, 2 tab-separated");
        // The name is joined to the directory below; separators, a colon or a dot name could make
        // it point somewhere else. The zero byte is refused since the system would end the file
        // name there.
        if (name.find_first_of("/\\:") != std::string::npos || name == "." || name == ".." ||
            name.find('\0') != std::string::npos)
            throw RequestError(kStatusFile, "an export name is a bare file name");
        std::filesystem::path dir =
            t.database.empty() ? std::filesystem::path(base_) : std::filesystem::path(t.database);
        std::filesystem::path file = dir / (name + (format == 1 ? ".csv" : ".txt"));
        // The rows go to a temporary file in the same directory and are renamed when complete, so
        // an earlier export under this name stays whole until then. The process number keeps two
        // processes from writing to the same temporary file.
        std::filesystem::path temp = file;
        temp += ".part" + std::to_string(::getpid());
        char sep = format == 1 ? ',' : '\t';
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            if (!out) throw RequestError(kStatusFile, "cannot write " + file.filename().string());
            auto field = [&](const std::string& s) {
                // Quotes are added when the text holds a quote, a line break or the separator in
                // use, and inner quotes are doubled: 5" pipe is written as "5"" pipe". A comma
                // alone needs no quotes in the tab-separated format.
                bool quote = s.find_first_of(std::string("\"\r\n") + sep) != std::string::npos;
                // The comma operator drops the stream, giving this return the same void type as
                // the end of the lambda.
                if (!quote) return out << s, void();
                out << '"';
                for (char ch : s) {
                    if (ch == '"') out << '"';
                    out << ch;
                }
                out << '"';
            };
            for (int c = 0; c < columns; ++c) {
                if (c) out << sep;
                // Labels count from 0 while grid columns count from 1, hence the different loop
                // bounds here and below.
                field(labels[static_cast<std::size_t>(c)]);
            }
            out << "\r\n";
            for (int r = 6; r <= g.Rows(); ++r) {
                for (int c = 1; c <= columns; ++c) {
                    if (c > 1) out << sep;
                    if (auto v = text_of(g.At(r, c))) field(*v);
                }
                out << "\r\n";
            }
            // Flushing forces buffered data out, so a full disk shows up here and not after the
            // file has taken its final name. The end of the block then closes the stream before
            // the rename.
            if (!out.flush()) {
                std::filesystem::remove(temp);
                throw RequestError(kStatusFile, "cannot write " + file.filename().string());
            }
        }
        std::error_code ec;
        std::filesystem::rename(temp, file, ec);
        if (ec) {
            std::filesystem::remove(temp, ec);
            throw RequestError(kStatusFile, "cannot write " + file.filename().string());
        }
        reply.Fields({TextField("FILE")});
        return;
    }
    if (t.model == Model::kDravi)
        throw RequestError(kStatusUnsupported, "the connection database is read only");
    // Into a table of the database: made when missing, the rows added in one transaction.
    std::unique_ptr<Connection> transient;
    Pooled* pooled = Find(t);
    if (!pooled) transient = Open(t);
    Connection& c = pooled ? *pooled->connection : *transient;
    bool pg = c.dialect() == Dialect::kPostgres;
    // The three texts are built in one pass so that column, label and parameter keep the same
    // number. Labels A and B on PostgreSQL end in VALUES ($1, $2), on SQLite in VALUES (?1, ?2).
    std::string create = "CREATE TABLE IF NOT EXISTS " + QuoteName(name) + " (";
    std::string insert = "INSERT INTO " + QuoteName(name) + " (";
    std::string values;
    for (int col = 1; col <= columns; ++col) {
        std::string type = Upper(TrimView(CellString(g, 4, col)));
        int code = TypeCodeOfName(type);
        // A type name without one of these codes falls to TEXT. The types matter just when the
        // table is created; an existing table keeps its own.
        const char* sql_type = code == 4   ? (pg ? "BIGINT" : "INTEGER")
                               : code == 3 ? (pg ? "DOUBLE PRECISION" : "REAL")
                               : code == 5 ? "DATE"
                               : code == 6 ? "TIME"
                               : code == 7 ? (pg ? "TIMESTAMP" : "DATETIME")
                               : code == 8 ? (pg ? "BYTEA" : "BLOB")
                                           : "TEXT";
        std::string sep = col > 1 ? ", " : "";
        create += sep + QuoteName(labels[static_cast<std::size_t>(col - 1)]) + " " + sql_type;
        insert += sep + QuoteName(labels[static_cast<std::size_t>(col - 1)]);
        values += sep + (pg ? "$" : "?") + std::to_string(col);
    }
    insert += ") VALUES (" + values + ")";
    if (c.InTransaction()) throw RequestError(kStatusDatabase, "a transaction is open");
    // The creation is inside the transaction as well: both databases undo it on rollback, so a
    // failed first export leaves no empty table behind.
    c.Begin();
    try {
        c.Run(Fixed(create + ")"), nullptr);
        Statement s{insert, {}};
        for (int r = 6; r <= g.Rows(); ++r) {
            // The statement text stays the same from row to row; the old values must go first, or
            // the new ones would be added behind them.
            s.params.clear();
            for (int col = 1; col <= columns; ++col) {
                Cell cell = g.At(r, col);
                auto v = text_of(cell);
                // Numbers are bound as numbers so that the database does not have to read them
                // back from text, and an empty cell becomes NULL.
                s.params.push_back(!v ? Value::Null()
                                   : cell.kind == Cell::Kind::kLong
                                       ? Value::Integer(static_cast<std::int64_t>(cell.number))
                                   : cell.kind == Cell::Kind::kDouble ? Value::Real(cell.number)
                                                                      : Value::Text(*v));
            }
            c.Run(s, nullptr);
        }
        c.Commit();
    } catch (...) {
        // Rollback does not throw, so the exception passed on below is the original one.
        c.Rollback();
        throw;
    }
    reply.QueryText(insert);
    reply.Fields({TextField("TABLE")});
}

namespace {

class RowIds : public ResultSink {
public:
    void Fields(const std::vector<FieldInfo>&) override {}
    // Collects the first column of the row search in RunEdit. An integer stays an integer so that
    // it can be bound again as the same kind of value; PostgreSQL's values arrive as text and stay
    // so.
    void Row(const RowView& row) override {
        ids.push_back(row.KindOf(0) == Value::Kind::kInteger
                          ? Value::Integer(row.Integer(0))
                          : Value::Text(std::string(row.Text(0))));
    }
    std::vector<Value> ids;
};

}  // namespace

// Turns one fetched value into a cell of the wanted type and hands it to put. A value that does
// not fit the type is handed on as text instead of being dropped. The text given to put may be a
// local buffer, so put must copy it before returning.
void ConvertCell(const RowView& row, int i, int type,
                 void (*put)(void*, Cell::Kind, std::string_view, double), void* context) {
    Value::Kind k = row.KindOf(i);
    if (k == Value::Kind::kNull) return put(context, Cell::Kind::kEmpty, {}, 0);
    auto number = [&](double v) {
        // A whole number cell is used for type 4 within 32 bits. With type 4, 12 becomes kLong
        // while 3000000000 and 12.5 become kDouble; with type 3, 12 is kDouble too. NaN fails the
        // comparisons and so goes to kDouble.
        if (type == 4 && v >= -2147483648.0 && v <= 2147483647.0 && v == std::floor(v))
            return put(context, Cell::Kind::kLong, {}, v);
        put(context, Cell::Kind::kDouble, {}, v);
    };
    std::string_view text = k == Value::Kind::kText || k == Value::Kind::kBytes ? row.Text(i) : "";
    switch (type) {
        case 3:
        case 4:
            if (k == Value::Kind::kInteger) return number(static_cast<double>(row.Integer(i)));
            if (k == Value::Kind::kReal) return number(row.Real(i));
            if (k == Value::Kind::kText) {
                std::int64_t whole = 0;
                auto w = std::from_chars(text.data(), text.data() + text.size(), whole);
                // The whole text must be used up. "12.50" stops the integer parse at the point and
                // is read as 12.5 below, while "12abc" fails both and stays text.
                if (w.ec == std::errc() && w.ptr == text.data() + text.size())
                    return number(static_cast<double>(whole));
                double v = 0;
                auto r = std::from_chars(text.data(), text.data() + text.size(), v);
                // The parser also accepts words such as nan and inf; these are not finite and
                // reach the cell as text.
                if (r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(v))
                    return number(v);
            }
            break;
        case 5:
        case 6:
        case 7:
            if (k == Value::Kind::kText) {
                double serial = 0;
                if (ParseDateText(text, type, serial))
                    return put(
                        context,
                        static_cast<Cell::Kind>(static_cast<int>(Cell::Kind::kDate) + type - 5), {},
                        serial);
            }
            break;
        case 8:
        case 9:
        case 10:
            if (k == Value::Kind::kText && text.size() >= 2 && text[0] == '\\' && text[1] == 'x') {
                // PostgreSQL's hex form of bytes.
                std::string bytes;
                // Setting bit 32 turns a capital letter into its small one, so both cases work: F
                // becomes f, which gives 15. The text \x4142 yields the two bytes AB.
                auto hex = [](char c) { return c <= '9' ? c - '0' : (c | 32) - 'a' + 10; };
                for (std::size_t j = 2; j + 1 < text.size(); j += 2)
                    bytes += static_cast<char>(hex(text[j]) * 16 + hex(text[j + 1]));
                return put(context, Cell::Kind::kBytes, bytes, 0);
            }
            if (k == Value::Kind::kBytes) return put(context, Cell::Kind::kBytes, text, 0);
            break;
    }
    char buf[40];
    if (k == Value::Kind::kInteger) {
        // to_chars writes no ending zero, so the length comes from the pointer it returns.
        auto r = std::to_chars(buf, buf + sizeof buf, row.Integer(i));
        return put(context, Cell::Kind::kText,
                   std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)), 0);
    }
    if (k == Value::Kind::kReal) {
        int n = std::snprintf(buf, sizeof buf, "%.15g", row.Real(i));
        return put(context, Cell::Kind::kText, std::string_view(buf, static_cast<std::size_t>(n)),
                   0);
    }
    put(context, Cell::Kind::kText, text, 0);
}

// ConvertCell for callers that want a cell of their own. The lambda captures nothing, which lets
// it pass as a plain function pointer; the target travels through the context, and the text is
// copied into it.
Cell ResultCell(const RowView& row, int i, int type) {
    Cell out;
    ConvertCell(
        row, i, type,
        [](void* c, Cell::Kind kind, std::string_view text, double number) {
            *static_cast<Cell*>(c) = {kind, std::string(text), number};
        },
        &out);
    return out;
}

// Carries out one row edit in its own transaction: exactly one row is added, changed or deleted,
// or nothing is. The connection must not have a transaction open, which Run checks beforehand.
void RunEdit(Connection& c, const EditTree& tree, Reply& reply) {
    EditPlan plan = BuildEdit(tree, c.dialect());
    if (tree.kind == EditKind::kInsert) {
        reply.QueryText(plan.insert.text);
        c.Begin();
        try {
            RunResult r = c.Run(plan.insert, nullptr);
            // Checked before the commit, so that a statement that ran but added no row, or more
            // than one, is undone by the handler below.
            if (r.rows != 1) throw RequestError(kStatusDatabase, "the row was not added");
            c.Commit();
        } catch (...) {
            c.Rollback();
            throw;
        }
        reply.Fields({TextField("ROWS")});
        return;
    }
    c.Begin();
    try {
        RowIds found;
        bool have_ids = true;
        try {
            c.Run(plan.find_rows, &found);
        } catch (const RequestError&) {
            // No row ids (a view, a table without them): the old values alone, once.
            have_ids = false;
            // PostgreSQL refuses further statements in a transaction after one has failed, so a
            // new one is begun before the matching by old values.
            c.Rollback();
            c.Begin();
        }
        Statement change;
        if (have_ids) {
            if (found.ids.empty()) throw RequestError(kStatusRowGone, "the row is no longer there");
            if (found.ids.size() > 1) {
                // Two rows alike in every column asked: change one of them only when the
                // request covers every column of the table, so that they are the same row.
                Collector names;
                c.Run(plan.table_columns, &names);
                // An empty column list proves nothing about the rows being alike, so it counts as
                // not covered.
                bool every = !names.rows.empty();
                for (const auto& n : names.rows) {
                    bool has = false;
                    // A column counts when the request gives its old value. For a table with A, B
                    // and C and old values for A and B, two matches are ambiguous, since they may
                    // differ in C.
                    for (const auto& col : tree.columns)
                        if (col.old_value && n[0] && EqualsNoCase(col.name, *n[0])) has = true;
                    every = every && has;
                }
                if (!every)
                    throw RequestError(kStatusRowAmbiguous,
                                       "the old values match more than one row");
            }
            change = plan.change_by_id;
            // The row id is the last parameter of this statement and is filled in here, now that
            // it is known. With several identical rows the first one found is taken.
            change.params.back() = found.ids[0];
        } else {
            Collector count;
            // Without ids the change goes by the old values themselves, so the matches are counted
            // first to tell a vanished row from an ambiguous one.
            c.Run(plan.count_matches, &count);
            long long n =
                count.rows.empty() || !count.rows[0][0] ? 0 : std::atoll(count.rows[0][0]->c_str());
            if (n == 0) throw RequestError(kStatusRowGone, "the row is no longer there");
            if (n > 1)
                throw RequestError(kStatusRowAmbiguous, "the old values match more than one row");
            change = plan.change_by_match;
        }
        reply.QueryText(change.text);
        RunResult r = c.Run(change, nullptr);
        // A last check before the commit: should the change have met no row or several despite the
        // search, it is rolled back.
        if (r.rows != 1)
            throw RequestError(kStatusRowAmbiguous, "the change did not meet exactly one row");
        c.Commit();
    } catch (...) {
        c.Rollback();
        throw;
    }
    reply.Fields({TextField("ROWS")});
}

}  // namespace merok::qrlmq
