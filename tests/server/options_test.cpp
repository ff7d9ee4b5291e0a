// korvane-leaderboard's command line, parsed and as the program answers it.
#include "server/options.h"

#include <gtest/gtest.h>

#include "server/local_services.h"

namespace korvane::leaderboard {
namespace {

// Checks the command line at two levels: first by handing argument lists straight to ParseOptions,
// then by running the built binary as a child process and looking at its exit code and first line
// of output. In the direct calls an empty error string is the mark of success, so it is asserted
// before the parsed options are read. Refused lists need only give some one-line error there,
// while the runs of the program also pin part of the wording.
TEST(ParseOptions, TakesTheDocumentedForms) {
  OptionsResult r = ParseOptions({"--port", "8787", "--db", "sqlite:lb.db", "--bind", "0.0.0.0", "--rate", "25",
                                  "--max-connections", "2000", "--max-per-address", "500", "--verifiers", "0"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.port, 8787);
  EXPECT_EQ(r.options.db.kind, StoreAddress::Kind::Sqlite);
  EXPECT_EQ(r.options.db.path, "lb.db");
  EXPECT_EQ(r.options.bind, "0.0.0.0");
  EXPECT_EQ(r.options.rate, 25);
  EXPECT_EQ(r.options.maxConnections, 2000u);
  EXPECT_EQ(r.options.maxPerAddress, 500u);
  EXPECT_EQ(r.options.verifiers, 0);
  EXPECT_EQ(r.options.dbText, "sqlite:lb.db");

  // This call leaves out the port, bind address, limits and verifiers, so those expectations pin
  // the defaults. The certificate and key are given as a pair, since either one alone is refused.
  r = ParseOptions({"--db", "redis://cache.local:6380", "--cert", "c.pem", "--key", "k.pem"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.db.kind, StoreAddress::Kind::Redis);
  EXPECT_EQ(r.options.db.nodes, (std::vector<std::pair<std::string, int>>{{"cache.local", 6380}}));
  EXPECT_EQ(r.options.port, 8787);
  EXPECT_EQ(r.options.bind, "127.0.0.1");
  EXPECT_EQ(r.options.cert, "c.pem");
  EXPECT_EQ(r.options.maxConnections, 1024u);
  EXPECT_EQ(r.options.maxPerAddress, 64u);
  EXPECT_EQ(r.options.verifiers, 1);

  r = ParseOptions({"--db", "redis-cluster://10.0.0.1:7000,10.0.0.2:7001,node-c:7002"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.db.kind, StoreAddress::Kind::RedisCluster);
  EXPECT_EQ(r.options.db.nodes,
            (std::vector<std::pair<std::string, int>>{{"10.0.0.1", 7000}, {"10.0.0.2", 7001}, {"node-c", 7002}}));
}

TEST(ParseOptions, RefusesBadValuesWithOneLine) {
  // The rows with "sqlite:x" carry a valid store, so what is refused is the other flag. Several
  // values sit just past a limit: port 65536 is one above the highest TCP port, and 65 verifiers
  // or 100001 connections are refused likewise.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--port", "8787"},
      {"--db", "sqlite:"},
      {"--db", "lb.db"},
      {"--db", "redis://host"},
      {"--db", "redis://host:0"},
      {"--db", "redis://host:65536"},
      {"--db", "redis://:6379"},
      {"--db", "redis://user@host:6379"},
      {"--db", "redis://a:1,b:2"},
      {"--db", "redis-cluster://"},
      {"--db", "redis-cluster://a:7000,"},
      {"--db", "redis-cluster://a:7000,,b:7001"},
      {"--db", "redis-cluster://a:7000,b"},
      {"--db", "redis-cluster://a:7000,b:0"},
      {"--db", "sqlite:x", "--port", "-1"},
      {"--db", "sqlite:x", "--port", "65536"},
      {"--db", "sqlite:x", "--port", "80x"},
      {"--db", "sqlite:x", "--rate", "0"},
      {"--db", "sqlite:x", "--rate", "1.5"},
      {"--db", "sqlite:x", "--cert", "c.pem"},
      {"--db", "sqlite:x", "--key", "k.pem"},
      {"--db", "sqlite:x", "--bind"},
      {"--db", "sqlite:x", "--verbose"},
      {"--db", "sqlite:x", "--max-connections", "0"},
      {"--db", "sqlite:x", "--max-connections", "100001"},
      {"--db", "sqlite:x", "--max-per-address", "many"},
      {"--db", "sqlite:x", "--max-per-address"},
      {"--db", "sqlite:x", "--verifiers", "-1"},
      {"--db", "sqlite:x", "--verifiers", "65"},
  };
  for (const auto& args : bad) {
    OptionsResult r = ParseOptions(args);
    EXPECT_NE(r.error, "") << testing::PrintToString(args);
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
  }
}

struct ProgramRun {
  std::vector<std::string> args;
  int exitCode;
  std::string says;
};

TEST(Program, ExitsWithTwoAndOneLineOnBadValuesAndOneWhenItCannotStart) {
  TempDir dir;
  // The first three runs end with 2, the third although its arguments are well formed, because the
  // certificate file does not exist. The last two ask for port 0, so the system picks a free one
  // and the store is what fails: a directory that was not created, then two nodes that do not
  // answer.
  const ProgramRun runs[] = {
      {{"--port", "99999", "--db", "sqlite:x.db"}, 2, "--port needs a port"},
      {{"--db", "mysql://x"}, 2, "--db needs"},
      {{"--db", "sqlite:" + (dir.path() / "x.db").string(), "--cert", (dir.path() / "missing.pem").string(),
        "--key", "k.pem"},
       2,
       "cannot load the certificate"},
      {{"--port", "0", "--db", "sqlite:" + (dir.path() / "no" / "such" / "dir.db").string()}, 1, "cannot open"},
      {{"--port", "0", "--db", "redis-cluster://127.0.0.1:1,127.0.0.1:2"}, 1, "no node named answered"},
  };
  for (const ProgramRun& run : runs) {
    std::vector<std::string> argv{KORVANE_LEADERBOARD_BINARY};
    argv.insert(argv.end(), run.args.begin(), run.args.end());
    ChildProcess p(argv, true);
    std::optional<std::string> line = p.ReadLine(std::chrono::seconds(10));
    EXPECT_EQ(p.Wait(), run.exitCode) << run.says;
    // The exit code is compared first, so a run that prints nothing still reports it. This
    // assertion then has to stop the test before the empty optional is dereferenced.
    ASSERT_TRUE(line.has_value()) << run.says;
    EXPECT_NE(line->find(run.says), std::string::npos) << *line;
  }
}

}  // namespace
}  // namespace korvane::leaderboard
