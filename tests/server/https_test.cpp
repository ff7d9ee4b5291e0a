// With --cert and --key the service speaks HTTPS only.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "server/client.h"
#include "server/local_services.h"

namespace korvane::leaderboard {
namespace {

// Has the openssl command make a self-signed certificate in a temporary directory, starts the
// service with it, then signs a player in and posts a score through a client that verifies it.
TEST(Https, ServesTheApiOverTlsWithTheGivenCertificate) {
  TempDir dir;
  const std::string cert = (dir.path() / "cert.pem").string();
  const std::string key = (dir.path() / "key.pem").string();
  // Stays -1 if starting openssl throws, so a missing command and a failed one both lead to the
  // skip.
  int made = -1;
  try {
    ChildProcess openssl({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                          "-nodes", "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1",
                          "-addext", "subjectAltName=IP:127.0.0.1"},
                         true);
    // Output is read out before the wait, so openssl cannot stall on lines nobody takes.
    while (openssl.ReadLine(std::chrono::seconds(10))) {
    }
    made = openssl.Wait();
  } catch (const std::runtime_error&) {
  }
  if (made != 0) GTEST_SKIP() << "the openssl command is not installed (scripts/setup installs it): HTTPS not tested";

  LeaderboardProcess server("sqlite:" + (dir.path() / "lb.db").string(), {"--cert", cert, "--key", key});
  httplib::SSLClient tls("127.0.0.1", server.port());
  // Self-signed, the certificate is its own authority; its IP subjectAltName matches the address
  // dialled, so verification can stay on.
  tls.set_ca_cert_path(cert.c_str());
  tls.enable_server_certificate_verification(true);
  auto health = tls.Get("/v1/health");
  ASSERT_TRUE(health) << "no TLS answer: error " << static_cast<int>(health.error());
  EXPECT_EQ(health->status, 200);
  auto signIn = tls.Post("/v1/players", R"({"name": "secure"})", "application/json");
  ASSERT_TRUE(signIn);
  EXPECT_EQ(signIn->status, 201);
  const std::string token = nlohmann::json::parse(signIn->body)["token"];
  auto submit = tls.Post("/v1/leaderboards/main/scores", {{"Authorization", "Bearer " + token}}, R"({"score": 12, "context": 0})",
                         "application/json");
  ASSERT_TRUE(submit);
  // The database is new, so 12 is both best and first; an extra field would fail too.
  EXPECT_EQ(nlohmann::json::parse(submit->body), (nlohmann::json{{"best", 12}, {"rank", 1}}));

  // Plain HTTP gets no answer from it.
  Client plain("127.0.0.1", server.port());
  // Even an HTTP error reply would carry a nonzero status.
  EXPECT_EQ(plain.Get("/v1/health").status, 0);
}

}  // namespace
}  // namespace korvane::leaderboard
