// SPDX-License-Identifier: GPL-3.0-or-later
// The score stores, SQLite and PostgreSQL, held to the same behaviour.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "server/pg_store.h"
#include "server/store_factory.h"
#include "tests/server/pg_cluster.h"

namespace velmora::server {
namespace {

using namespace std::chrono_literals;
using testing::PgCluster;
using testing::sharedPgCluster;

enum class Engine { sqlite, postgres };

class StoreTest : public ::testing::TestWithParam<Engine> {
  protected:
    void SetUp() override {
        if (GetParam() == Engine::postgres) {
            database = sharedPgCluster().createDatabase();
        } else {
            folder = std::filesystem::temp_directory_path() /
                     ("velmora_store_test_" + std::to_string(::getpid()));
            std::filesystem::remove_all(folder);
            database = (folder / "scores.db").string();
        }
        store = openStore(database);
    }
    void TearDown() override {
        store.reset();
        if (!folder.empty()) {
            std::filesystem::remove_all(folder);
        }
    }

    std::filesystem::path folder;
    std::string database;
    std::unique_ptr<Store> store;
};

std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::sqlite ? "SQLite" : "PostgreSQL";
}

std::vector<std::string> namesOf(const std::vector<ScoreEntry>& entries) {
    std::vector<std::string> names;
    for (const ScoreEntry& entry : entries) {
        names.push_back(entry.name);
    }
    return names;
}

TEST_P(StoreTest, ListsBestFirstNewestFirstAmongEqualsWithinTheLimit) {
    EXPECT_TRUE(store->best(10).empty());
    EXPECT_EQ(store->count(), 0u);
    const ScoreEntry posts[] = {{"low", "1/5/09", 10},        {"firstTie", "2/5/09", 500},
                                {"top", "3/5/09", kMaxScore}, {"secondTie", "4/5/09", 500},
                                {"zero", "5/5/09", 0},        {"thirdTie", "6/5/09", 500}};
    for (const ScoreEntry& post : posts) {
        store->add(post);
    }
    EXPECT_EQ(store->count(), 6u);
    std::vector<ScoreEntry> all = store->best(100);
    EXPECT_EQ(namesOf(all), (std::vector<std::string>{"top", "thirdTie", "secondTie", "firstTie",
                                                      "low", "zero"}));
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0].score, kMaxScore);
    EXPECT_EQ(all[0].date, "3/5/09");
    EXPECT_EQ(all[5].score, 0u);
    EXPECT_EQ(namesOf(store->best(2)), (std::vector<std::string>{"top", "thirdTie"}));
    EXPECT_TRUE(store->best(0).empty());
}

TEST_P(StoreTest, KeepsHostileNamesByteForByte) {
    const std::string names[] = {
        "x'); DROP TABLE scores; --",
        "Robert\"); DELETE FROM scores WHERE ('1'='1",
        "$1 $2 \\x00 %s %n",
        "<script>alert(1)</script>",
        "{\"a\",\"b\"}",
        "NULL",
        "\\\"},{\"",
        "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xAE",
        std::string(100 * 1024, 'W'),
    };
    uint32_t score = 1000;
    for (const std::string& name : names) {
        store->add({name, "1/5/09", score--});
    }
    std::vector<ScoreEntry> listed = store->best(100);
    ASSERT_EQ(listed.size(), std::size(names));
    for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i].name, names[i]) << i;
    }
    EXPECT_EQ(store->count(), std::size(names));
}

TEST_P(StoreTest, KeepsEveryPostFromManyThreads) {
    constexpr int kThreads = 8;
    constexpr int kPostsEach = 50;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPostsEach; ++i) {
                try {
                    store->add({"t" + std::to_string(t) + "_" + std::to_string(i), "1/5/09",
                                static_cast<uint32_t>(i)});
                    if (i % 10 == 0) {
                        store->best(100);
                    }
                } catch (const StoreError&) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(store->count(), static_cast<uint64_t>(kThreads * kPostsEach));
    EXPECT_EQ(store->best(1000).size(), static_cast<size_t>(kThreads * kPostsEach));
}

INSTANTIATE_TEST_SUITE_P(Engines, StoreTest, ::testing::Values(Engine::sqlite, Engine::postgres),
                         engineName);

// What only the shared database has: several stores on it, its restarts,
// its passwords.

TEST(PgStoreTest, AnotherInstancesPostIsSeenWithinASecond) {
    std::string uri = sharedPgCluster().createDatabase();
    PgStore writer(uri);
    PgStore reader(uri);
    EXPECT_TRUE(reader.best(10).empty());
    for (int round = 0; round < 3; ++round) {
        uint64_t seen = reader.generation();
        auto posted = std::chrono::steady_clock::now();
        writer.add(
            {"from_writer_" + std::to_string(round), "1/5/09", static_cast<uint32_t>(100 + round)});
        while (reader.generation() == seen && std::chrono::steady_clock::now() - posted < 1s) {
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_NE(reader.generation(), seen) << "round " << round;
        std::vector<ScoreEntry> listed = reader.best(10);
        ASSERT_FALSE(listed.empty());
        EXPECT_EQ(listed[0].name, "from_writer_" + std::to_string(round));
    }
}

TEST(PgStoreTest, RecoversByItselfAfterTheDatabaseRestarts) {
    PgCluster& cluster = sharedPgCluster();
    std::string uri = cluster.createDatabase();
    PgStore store(uri);
    // Several pooled connections, all of which the restart cuts.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&store, t] {
            store.add({"before" + std::to_string(t), "1/5/09", 1});
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // A restart between two posts: the pooled connections are dead, and the
    // next post must notice that before it is sent, not fail for it.
    cluster.stop();
    cluster.start();
    store.add({"afterQuickRestart", "1/5/09", 3});
    // While it is down, posts and reads fail; once it is back, they work
    // again without anyone reopening the store.
    cluster.stop();
    EXPECT_THROW(store.add({"while_down", "1/5/09", 2}), StoreError);
    EXPECT_THROW(store.best(10), StoreError);
    EXPECT_THROW(store.count(), StoreError);
    cluster.start();
    store.add({"after", "1/5/09", 4});
    std::vector<ScoreEntry> listed = store.best(10);
    EXPECT_EQ(namesOf(listed).size(), 6u);
    EXPECT_EQ(listed[0].name, "after");
    EXPECT_EQ(listed[1].name, "afterQuickRestart");
    EXPECT_EQ(store.count(), 6u);
}

TEST(PgStoreTest, RefusesWhatItCannotKeepExactly) {
    PgStore store(sharedPgCluster().createDatabase());
    // Text columns hold valid UTF-8 without NUL; anything else would come
    // back changed, so the post fails instead of being kept altered.
    EXPECT_THROW(store.add({std::string("nul\0byte", 8), "1/5/09", 1}), StoreError);
    EXPECT_THROW(store.add({"bad\xFF\xFEutf8", "1/5/09", 1}), StoreError);
    EXPECT_THROW(store.add({"ok", std::string("1/5\0/09", 7), 1}), StoreError);
    EXPECT_EQ(store.count(), 0u);
    // A bad post among many at once fails alone.
    constexpr int kThreads = 8;
    constexpr int kPostsEach = 30;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPostsEach; ++i) {
                std::string name = (t == 0 && i % 3 == 0 ? "bad\xC3" : "ok") + std::to_string(i);
                try {
                    store.add({name, "1/5/09", static_cast<uint32_t>(i)});
                } catch (const StoreError&) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, kPostsEach / 3);
    EXPECT_EQ(store.count(), static_cast<uint64_t>(kThreads * kPostsEach - kPostsEach / 3));
}

TEST(PgStoreTest, NeverShowsThePassword) {
    PgCluster& cluster = sharedPgCluster();
    const std::string secret = "S3cr3t-never-shown";
    const std::string uris[] = {
        cluster.uri("postgres", secret),                                 // refused password
        "postgresql://velmora:" + secret + "@127.0.0.1:1/none",          // nothing listens
        "postgresql://velmora@127.0.0.1:1/none?password=" + secret,      // password as a parameter
        "postgresql://velmora:" + secret + "@127.0.0.1:1/none?bogus=1",  // unknown parameter
        "postgresql://velmora:" + secret + "%zz@127.0.0.1:1/none",       // a broken escape
    };
    for (const std::string& uri : uris) {
        try {
            PgStore store(uri);
            ADD_FAILURE() << "opened " << redactUri(uri);
        } catch (const StoreError& error) {
            std::string message = error.what();
            EXPECT_EQ(message.find(secret), std::string::npos) << message;
            EXPECT_FALSE(message.empty());
        }
    }
}

TEST(PgStoreTest, RedactsPasswordsFromUris) {
    const std::pair<std::string, std::string> cases[] = {
        {"postgresql://u:pw@host/db", "postgresql://u:***@host/db"},
        {"postgres://u:p/w@d@host:5432/db?sslmode=require",
         "postgres://u:***@host:5432/db?sslmode=require"},
        {"postgresql://u@host/db?password=pw&sslmode=disable",
         "postgresql://u@host/db?password=***&sslmode=disable"},
        {"postgresql://host/db?application_name=x&password=pw",
         "postgresql://host/db?application_name=x&password=***"},
        {"postgresql://u@host/db", "postgresql://u@host/db"},
        {"postgresql:///db?host=/tmp", "postgresql:///db?host=/tmp"},
    };
    for (const auto& [uri, shown] : cases) {
        EXPECT_EQ(redactUri(uri), shown) << uri;
    }
    EXPECT_TRUE(isPostgresUri("postgresql://h/d"));
    EXPECT_TRUE(isPostgresUri("postgres://h/d"));
    EXPECT_FALSE(isPostgresUri("/var/lib/velmora/postgres://x.db"));
    EXPECT_FALSE(isPostgresUri("scores.db"));
}

}  // namespace
}  // namespace velmora::server
