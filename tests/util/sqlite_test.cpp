/*
 * Checks the SQLite wrapper against real databases: foreign keys, typed reads, transactions and
 * bound parameters. Most tests use a database in memory, which vanishes with its connection.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "util/sqlite.hpp"

namespace fs = std::filesystem;
using velmo::sqlite::Database;
using velmo::sqlite::Step;
using velmo::sqlite::Transaction;

namespace {

fs::path temp_db(const char* name) {
  // The process id keeps test programs that run at the same time apart, and the removal clears a
  // file left by an earlier process with the same id.
  auto p = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()) + ".db");
  fs::remove(p);
  return p;
}

TEST(Sqlite, ForeignKeysAreEnforcedOnEveryConnection) {
  auto file = temp_db("fk");
  auto db = Database::open(file);
  ASSERT_TRUE(db);
  ASSERT_TRUE(db->exec("CREATE TABLE a(id INTEGER PRIMARY KEY); CREATE TABLE b(a INTEGER REFERENCES a(id));"));
  // SQLite normally leaves foreign keys unchecked unless a connection turns them on, so this
  // insert fails only if opening the database did so.
  auto bad = db->exec("INSERT INTO b VALUES (42)");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "FOREIGN KEY constraint failed");
  fs::remove(file);
}

TEST(Sqlite, ReadsAreTypedStrictly) {
  auto db = Database::open(":memory:");
  ASSERT_TRUE(db);
  // The cast labels the single byte FF as text without checking it, which gives column 4 a text
  // value that is not UTF-8.
  auto st = db->prepare("SELECT 'text', 7, 2.5, NULL, CAST(x'ff' AS TEXT)");
  ASSERT_TRUE(st);
  ASSERT_EQ(*st->step(), Step::Row);
  EXPECT_EQ(*st->text(0), "text");
  EXPECT_FALSE(st->text(1));     // an integer is not text
  EXPECT_EQ(*st->integer(1), 7);
  EXPECT_FALSE(st->integer(2));  // a real is not an integer
  EXPECT_EQ(*st->real(1), 7.0);  // a real read accepts an integer
  EXPECT_EQ(*st->real(2), 2.5);
  EXPECT_TRUE(st->is_null(3));
  EXPECT_FALSE(st->text(3));
  auto invalid = st->text(4);    // text that is not valid UTF-8
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error(), "cannot be read with its type");
}

TEST(Sqlite, TransactionRollsBackUnlessCommitted) {
  auto db = Database::open(":memory:");
  ASSERT_TRUE(db->exec("CREATE TABLE t(v INTEGER)"));
  {
    // Leaves the block without a commit, so the destructor has to undo the insert of 1.
    auto tx = Transaction::begin(*db);
    ASSERT_TRUE(tx);
    ASSERT_TRUE(db->exec("INSERT INTO t VALUES (1)"));
  }
  {
    auto tx = Transaction::begin(*db);
    ASSERT_TRUE(db->exec("INSERT INTO t VALUES (2)"));
    ASSERT_TRUE(tx->commit());
  }
  auto st = db->prepare("SELECT group_concat(v) FROM t");
  ASSERT_EQ(*st->step(), Step::Row);
  // Joining all rows shows both effects at once: without the rollback the text would hold the 1 as
  // well.
  EXPECT_EQ(*st->text(0), "2");
}

TEST(Sqlite, BoundParametersAreNeverSql) {
  auto db = Database::open(":memory:");
  ASSERT_TRUE(db->exec("CREATE TABLE t(v TEXT)"));
  auto ins = db->prepare("INSERT INTO t VALUES (?1)");
  // The value would close the string and drop the table if it were pasted into the statement.
  // Reading it back unchanged shows that it stayed data.
  ASSERT_TRUE(ins->bind(1, std::string_view("x'); DROP TABLE t; --")).run());
  auto st = db->prepare("SELECT v FROM t");
  ASSERT_EQ(*st->step(), Step::Row);
  EXPECT_EQ(*st->text(0), "x'); DROP TABLE t; --");
}

}  // namespace
