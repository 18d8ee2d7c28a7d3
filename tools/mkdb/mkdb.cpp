// tavrel-mkdb OUTPUT SCRIPT...
// Creates OUTPUT anew and runs each SQL script into it inside one transaction.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool readFile(const char *path, std::string &out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

bool exec(sqlite3 *db, const std::string &sql, const char *what)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "tavrel-mkdb: %s: %s\n", what, err ? err : "unknown error");
        sqlite3_free(err);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: tavrel-mkdb OUTPUT SCRIPT...\n");
        return 2;
    }
    const std::string output = argv[1];
    const std::string partial = output + ".part";
    std::remove(partial.c_str());

    sqlite3 *db = nullptr;
    if (sqlite3_open(partial.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "tavrel-mkdb: cannot create %s\n", partial.c_str());
        return 1;
    }
    bool ok = exec(db, "BEGIN", "begin");
    for (int i = 2; ok && i < argc; ++i) {
        std::string sql;
        if (!readFile(argv[i], sql)) {
            std::fprintf(stderr, "tavrel-mkdb: cannot read %s\n", argv[i]);
            ok = false;
        } else {
            ok = exec(db, sql, argv[i]);
        }
    }
    ok = ok && exec(db, "COMMIT", "commit");
    sqlite3_close(db);
    // a half-built file must never be mistaken for a finished one
    if (!ok || std::rename(partial.c_str(), output.c_str()) != 0) {
        std::remove(partial.c_str());
        return 1;
    }
    return 0;
}
