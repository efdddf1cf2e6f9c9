#include "platform/SqlDatabase.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>
#include <string>

namespace
{

// The type and the bytes (in hex) of the one value a query gives.
std::string typeAndBytes(sqlite3* db, const QString& expression)
{
    const QByteArray sql = QStringLiteral("SELECT typeof(v) || ':' || coalesce(hex(v), '') FROM (SELECT %1 AS v)")
                               .arg(expression)
                               .toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return "prepare failed: " + std::string(sqlite3_errmsg(db));
    std::string result = sqlite3_step(stmt) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))
                                                          : "step failed: " + std::string(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    return result;
}

// The bytes of function(text, set) as a query on the connection gives them.
std::string trimmed(sqlite3* db, const char* function, const std::string& text, const std::string& set)
{
    const std::string sql = std::string("SELECT hex(") + function + "(?, ?))";
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, text.data(), int(text.size()), SQLITE_STATIC);
    sqlite3_bind_text(stmt, 2, set.data(), int(set.size()), SQLITE_STATIC);
    std::string result = sqlite3_step(stmt) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))
                                                          : "step failed: " + std::string(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    return result;
}

class EngineConnection
{
public:
    EngineConnection() { sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr); }
    ~EngineConnection() { sqlite3_close_v2(m_db); }
    EngineConnection(const EngineConnection&) = delete;
    EngineConnection& operator=(const EngineConnection&) = delete;
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

// A text and a set (SQL expressions; no set for the one-argument form).
struct TrimCase {
    const char* what;
    const char* text;
    const char* set;
};

const TrimCase kTrimCases[] = {
    { "ASCII letters", "'xxabcxyx'", "'xy'" },
    { "spaces", "'  a b  '", nullptr },
    { "tabs and new lines are no spaces", "char(9) || ' a ' || char(10)", nullptr },
    { "Chinese punctuation and full-width spaces", "'　，。清单汇总表，第1期。　　'", "'　，。'" },
    { "Chinese characters as the set", "'中中文本文中'", "'中文'" },
    { "a set of characters of every UTF-8 length", "'é中😀aé中😀'", "'😀é中'" },
    { "a set that shares lead bytes with the text", "'丁七中万丈'", "'万丁'" },
    { "a text of set characters only", "'，。，。'", "'。，'" },
    { "an empty text", "''", "'ab'" },
    { "an empty text, spaces", "''", nullptr },
    { "an empty set", "'  ab  '", "''" },
    { "a set with repeated characters", "'aabbcca'", "'aaaaccca'" },
    { "NULL text", "NULL", "'a'" },
    { "NULL set", "'abc'", "NULL" },
    { "NULL text, spaces", "NULL", nullptr },
    { "an integer", "1230012300", "'03'" },
    { "a real", "1.50", "'0'" },
    { "an integer as the set", "'1221'", "1" },
    { "a blob", "x'2020e4b8ad2020'", nullptr },
    { "a blob as the set", "'  中a'", "x'e4b8ad20'" },
    { "a set with a NUL", "'a0a'", "'a' || char(0) || '0'" },
    { "a text with a NUL", "'a' || char(0) || 'a'", "'a'" },
    // Malformed UTF-8: a lead byte alone, continuation bytes alone, a lead
    // byte with part of its character, and characters sharing a start where
    // the first in the set wins.
    { "a lone lead byte in the set", "CAST(x'e4e4b8ad41e4' AS TEXT)", "CAST(x'e441' AS TEXT)" },
    { "lone continuation bytes", "CAST(x'b8ade4b8adb8ad' AS TEXT)", "CAST(x'41ad' || x'42b8' AS TEXT)" },
    { "a shorter character first", "CAST(x'e4b8ade4b8ad' AS TEXT)", "CAST(x'e4b841e4b8ad' AS TEXT)" },
    { "a longer character first", "CAST(x'e4b8ade4b8ad' AS TEXT)", "CAST(x'e4b8ad41e4b8' AS TEXT)" },
    { "a shorter character and continuation bytes", "CAST(x'e4b8adade4b8ad' AS TEXT)",
        "CAST(x'e4b841ad42e4' AS TEXT)" },
    { "a run without its lead byte", "CAST(x'41b8b8b8' AS TEXT)", "CAST(x'42b8' AS TEXT)" },
    { "the whole run before its continuation bytes", "CAST(x'41e4b8b8b8' AS TEXT)", "CAST(x'e4b8b8b842b8' AS TEXT)" },
};

// Our trim, ltrim and rtrim give what the engine's own give, for every text
// and set: the same type and the same bytes.
TEST(SqlTextFunctions, TrimGivesTheEnginesResults)
{
    const EngineConnection engine;
    SqlDatabase ours = SqlDatabase::openMemory();
    for (const TrimCase& c : kTrimCases)
        for (const char* function : { "trim", "ltrim", "rtrim" }) {
            const QString call = c.set ? QStringLiteral("%1(%2, %3)").arg(function, c.text, c.set)
                                       : QStringLiteral("%1(%2)").arg(function, c.text);
            SCOPED_TRACE(std::string(c.what) + ": " + call.toStdString());
            const std::string expected = typeAndBytes(engine.handle(), call);
            EXPECT_EQ(typeAndBytes(ours.handle(), call), expected);
        }
}

// Texts and sets put together from pieces that make well-formed and
// malformed UTF-8 alike (lead bytes and continuation bytes alone, characters
// sharing their first bytes) give the engine's results too.
TEST(SqlTextFunctions, TrimGivesTheEnginesResultsOnMixedBytes)
{
    const EngineConnection engine;
    SqlDatabase ours = SqlDatabase::openMemory();
    const std::string pieces[] = { "a", " ", "\xe4", "\xb8", "\xad", "\xe4\xb8", "中", "丸", "é", "😀", "\xf0\x9f" };
    std::mt19937 random(20261216);
    const auto someOf = [&](int most) {
        std::string made;
        for (int n = int(random() % unsigned(most + 1)); n > 0; --n)
            made += pieces[random() % std::size(pieces)];
        return made;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::string text = someOf(8);
        const std::string set = someOf(4);
        for (const char* function : { "trim", "ltrim", "rtrim" }) {
            SCOPED_TRACE(std::string(function) + " of " + QByteArray::fromStdString(text).toHex().toStdString() + " by "
                + QByteArray::fromStdString(set).toHex().toStdString());
            EXPECT_EQ(trimmed(ours.handle(), function, text, set), trimmed(engine.handle(), function, text, set));
        }
    }
}

// A few results as written, so the comparison above is not between two
// equal mistakes.
TEST(SqlTextFunctions, TrimDropsTheSetsCharactersAtTheEnds)
{
    SqlDatabase db = SqlDatabase::openMemory();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT trim('　，清单，。　', '　，。')"))->toString(), QStringLiteral("清单"));
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT ltrim('　，清单，。　', '　，')"))->toString(), QStringLiteral("清单，。　"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT rtrim('  a  ')"))->toString(), QStringLiteral("  a"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT typeof(trim(1200, '0'))"))->toString(), QStringLiteral("text"));
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT trim('a', NULL)"))->isNull());
}

} // namespace
