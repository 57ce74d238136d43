// The update commands against a scripted update server on loopback, with the
// committed test key, packages signed by tools/update-sign and a temporary
// install folder whose program start is recorded, never run.
#include "update/updater.hpp"

#include <fmt/format.h>
#include <sodium.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "update/commands.hpp"
#include "support/fake_http_server.hpp"
#include "support/recording_child_processes.hpp"
#include "support/temp_folder.hpp"

namespace velmo::update {
namespace {

namespace fs = std::filesystem;
using command::AppServices;
using command::Args;
using command::CommandContext;
using command::CommandResult;
using command::Handler;
using test_support::FakeHttpServer;
using test_support::http_answer;
using test_support::read_file;

const fs::path kFixtures = fs::path(VELMO_FIXTURES) / "update";

std::string base64(std::string_view bytes) {
  // The length macro counts the terminating NUL that sodium writes: 3 bytes give 4 characters plus
  // the NUL, so 5. The string needs that room during the call.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  // Drops the NUL, which would otherwise travel inside the JSON and the key as a character of the
  // text.
  out.pop_back();
  return out;
}

std::string fixture(const char* name) { return read_file(kFixtures / name); }

std::string ok_json(const std::string& body) { return http_answer("HTTP/1.0 200 OK", body); }

constexpr const char* kOldProgram = "the program that runs now";

// Each test gets a fresh install folder, server and recorder of child processes. A test queues the
// server's replies, passes a command handler to run(), then looks at the answer, at the requests
// the server saw and at what is left in the folder.
class UpdaterTest : public ::testing::Test {
 protected:
  UpdaterTest() {
    folder.write("velmo", kOldProgram);
    // The marker makes this folder count as an install that may update itself; without it both
    // commands refuse before any request.
    folder.write(std::string(kInstallMarker));
    // The server is a member, so it exists before this body runs and its port is already known.
    source.endpoint = fmt::format("http://127.0.0.1:{}/updates/velmo.json", server.port());
    source.pubkey = base64(fixture("test-key.pub"));
    // Lets the http address of the loopback server through. With this off, the same endpoint is
    // refused without a request.
    source.plain_http = true;
  }

  std::string package_url() const { return fmt::format("http://127.0.0.1:{}/velmo-0.1.21", server.port()); }

  // A manifest offering `version` with the package under "platforms".
  std::string manifest(const std::string& version, const std::string& signature_file_text) const {
    // The signature field carries the whole text of the signature file, encoded once more as
    // base64. The Windows entry is there to be passed over: its signature is not a real one.
    return nlohmann::json{{"version", version},
                          {"notes", "Fixes"},
                          {"platforms",
                           {{"linux-x86_64", {{"url", package_url()}, {"signature", base64(signature_file_text)}}},
                            {"windows-x86_64", {{"url", "https://127.0.0.1/x.msi"}, {"signature", "x"}}}}}}
        .dump();
  }

  // The manifest, then the package, as the server answers them.
  void offer(const std::string& package, const std::string& signature_file_text) {
    // Replies go out in the order they are queued, and an install asks for the manifest first, so
    // these two lines must not be swapped.
    server.reply(ok_json(manifest("0.1.21", signature_file_text)));
    server.reply(ok_json(package));
  }

  Updater updater() { return {source, &self}; }

  CommandResult run(Handler handler) {
    Args args;
    AppServices app;
    // The services get pointers to the fixture's members, so what a test changes in source before
    // calling run() is what the command sees.
    app.update_source = &source;
    app.self_install = &self;
    CommandContext c{"update", "main", args, app};
    return handler(c);
  }

  // The folder holds exactly the old program and the marker.
  void expect_untouched() {
    EXPECT_EQ(read_file(folder.path() / "velmo"), kOldProgram);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder.path())) ++entries;
    // Two entries are the program and the marker. Counting them finds a leftover of whatever name,
    // which a check for velmo.old alone would miss.
    EXPECT_EQ(entries, 2u) << "a temp or velmo.old was left";
    EXPECT_TRUE(children.detached.empty());
    // The leave callback sets this flag, so a refused or failed update must not have asked the
    // running program to quit.
    EXPECT_FALSE(left);
  }

  test_support::TempFolder folder;
  FakeHttpServer server;
  test_support::RecordingChildProcesses children;
  bool left = false;
  // Members are initialised in the order of their declaration. This one takes the path from folder
  // and is handed children, so both must stay declared above it.
  SelfInstall self{folder.path() / "velmo", {"--enqueue", "song.mp3"}, children, [this] { left = true; }};
  UpdateSource source;
};

TEST_F(UpdaterTest, CheckAnswersTheNewerVersionAndItsNotes) {
  // The text "sig" is no real signature, yet the check succeeds: only the install verifies
  // signatures.
  server.reply(ok_json(manifest("0.1.21", "sig")));
  EXPECT_EQ(run(cmd_check_update), R"({"version":"0.1.21","notes":"Fixes"})");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_TRUE(server.requests()[0].starts_with("GET /updates/velmo.json "));

  // Without notes, a package at the top level, no platform entry of ours.
  server.reply(ok_json(R"({"version":"0.2.0-beta.1","url":"https://127.0.0.1/p","signature":"s",)"
                       R"("platforms":{"darwin-aarch64":{"url":"u","signature":"s"}}})"));
  // The top-level package is accepted although "platforms" exists without an entry for this
  // system, and missing notes come back as an empty string, not as null.
  EXPECT_EQ(run(cmd_check_update), R"({"version":"0.2.0-beta.1","notes":""})");
}

TEST_F(UpdaterTest, CheckAnswersNullWhenNothingNewerIsOffered) {
  // Three ways to have nothing new: the running version itself, a release candidate that ranks
  // below 0.1.20, and a 204 without a body. Each answers null and not an error.
  server.reply(ok_json(manifest(std::string(VELMO_VERSION), "sig")));
  server.reply(ok_json(manifest("0.1.20-rc.1", "sig")));
  server.reply(http_answer("HTTP/1.0 204 No Content", ""));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(run(cmd_check_update), "null") << i;
}

TEST_F(UpdaterTest, CheckRejectsWhatIsNoUsableManifest) {
  // Every reply is paired with its exact sentence. In the last case the entry for this platform
  // exists but has no signature, and that counts as having no download at all.
  const std::pair<std::string, std::string> cases[] = {
      {http_answer("HTTP/1.0 404 Not Found", "gone"), "The update server answered with status 404"},
      {ok_json("<html>"), "The update information is not readable"},
      {ok_json(R"({"version":"soon","url":"u","signature":"s"})"), "The update information gives no valid version"},
      {ok_json(R"({"version":"0.1.21","platforms":{"windows-x86_64":{"url":"u","signature":"s"}}})"),
       "The update information has no download for linux-x86_64"},
      {ok_json(R"({"version":"0.1.21","platforms":{"linux-x86_64":{"url":"u"}}})"),
       "The update information has no download for linux-x86_64"},
  };
  for (const auto& [reply, sentence] : cases) {
    server.reply(reply);
    EXPECT_EQ(run(cmd_check_update), CommandResult(fail(sentence))) << reply;
  }
}

TEST_F(UpdaterTest, ARedirectToPlainHttpIsNotFollowed) {
  // The target is this same server, with a good manifest queued behind the redirect. If the
  // redirect were followed, the check would succeed and two requests would be seen. It is refused
  // even though plain_http is on for the endpoint itself.
  server.reply(http_answer("HTTP/1.0 302 Found", "",
                           fmt::format("Location: http://127.0.0.1:{}/elsewhere.json\r\n", server.port())));
  server.reply(ok_json(manifest("0.1.21", "sig")));
  const auto answer = run(cmd_check_update);
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().starts_with("Could not reach the update server: ")) << answer.error();
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(UpdaterTest, AManifestOverOneMebibyteIsNotRead) {
  // The padding is 2^20 spaces after a valid manifest. Trailing spaces are legal JSON, so the size
  // alone can be the reason for the refusal.
  server.reply(ok_json(manifest("0.1.21", "sig") + std::string(1u << 20, ' ')));
  const auto answer = run(cmd_check_update);
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().starts_with("The update information could not be read: ")) << answer.error();
}

TEST_F(UpdaterTest, TheBuildsOwnAddressMustBeHttps) {
  source.plain_http = false;
  const auto answer = run(cmd_check_update);
  ASSERT_FALSE(answer);
  // No request arrived, so the address was refused before anything was sent.
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(UpdaterTest, WithoutEndpointOrKeyNothingIsAsked) {
  for (const bool empty_endpoint : {true, false}) {
    // Each round clears one of the two fields. The copy restores it, so that the second round
    // tests a missing key with the endpoint in place.
    UpdateSource saved = source;
    (empty_endpoint ? source.endpoint : source.pubkey).clear();
    EXPECT_EQ(run(cmd_check_update), CommandResult(fail(std::string(kNotSetUp))));
    EXPECT_EQ(run(cmd_install_update), CommandResult(fail(std::string(kNotSetUp))));
    source = saved;
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(UpdaterTest, ACopyWithoutTheMarkerIsLeftToItsPackageManager) {
  // Only the marker goes; the program and the source stay valid, so the refusal can come from
  // nothing else.
  fs::remove(folder.path() / kInstallMarker);
  EXPECT_EQ(run(cmd_check_update), CommandResult(fail(std::string(kPackageManagerCopy))));
  EXPECT_EQ(run(cmd_install_update), CommandResult(fail(std::string(kPackageManagerCopy))));
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(UpdaterTest, InstallReplacesTheProgramAndStartsIt) {
  // Both signature files of the same package must be accepted. The first round leaves its
  // velmo.old behind, which makes the second round also a test of replacing an old backup.
  for (const char* signature : {"package.bin.minisig", "package.bin.legacy.minisig"}) {
    folder.write("velmo", kOldProgram);
    // The flag and the recorded starts carry over between rounds, so without this reset the first
    // round's result could pass for the second's.
    left = false;
    children.detached.clear();
    offer(fixture("package.bin"), fixture(signature));
    EXPECT_EQ(run(cmd_install_update), "null") << signature;

    EXPECT_EQ(read_file(folder.path() / "velmo"), fixture("package.bin"));
    EXPECT_EQ(read_file(folder.path() / "velmo.old"), kOldProgram);
    struct stat st{};
    ASSERT_EQ(::stat((folder.path() / "velmo").c_str(), &st), 0);
    // The download is plain bytes without a file mode, so the install has to make the file
    // executable for its owner or the start would fail.
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    // The new program gets the arguments held by the install, followed by the GApplication option
    // that lets it take over from the running instance.
    const std::vector<std::string> argv{(folder.path() / "velmo").string(), "--enqueue", "song.mp3",
                                        "--gapplication-replace"};
    EXPECT_EQ(children.detached, std::vector<std::vector<std::string>>{argv});
    EXPECT_TRUE(left);
  }
  // The package was asked for as bytes, after the manifest.
  const auto requests = server.requests();
  // Two rounds with a manifest and a package each make four requests, so index 1 is the first
  // round's package.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_TRUE(requests[1].starts_with("GET /velmo-0.1.21 "));
  EXPECT_NE(requests[1].find("Accept: application/octet-stream\r\n"), std::string::npos);

  // A stale velmo.old from the last update was replaced, not kept.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder.path())) ++entries;
  // The three entries are the program, velmo.old and the marker.
  EXPECT_EQ(entries, 3u);
}

TEST_F(UpdaterTest, ABadSignatureWritesNothing) {
  std::string changed_package = fixture("package.bin");
  // Flips the lowest bit of one byte in the middle. The length stays the same, so only a check of
  // the content can notice it.
  changed_package[changed_package.size() / 2] ^= 1;
  std::string changed_comment = fixture("package.bin.minisig");
  // The leading newline keeps the search from matching inside "untrusted comment: ". The pattern
  // is 18 characters long, so the replaced character is the first one of the comment's own text.
  // The package and its signature still match; only the signed comment is broken.
  changed_comment.replace(changed_comment.find("\ntrusted comment: ") + 18, 1, "X");
  const struct {
    std::string package, signature_file, sentence;
  } cases[] = {
      {fixture("package.bin"), fixture("package.bin.other-key.minisig"), "The update was signed with another key"},
      {changed_package, fixture("package.bin.minisig"), "The update's signature does not match the download"},
      {changed_package, fixture("package.bin.legacy.minisig"), "The update's signature does not match the download"},
      {fixture("package.bin"), changed_comment, "The update's signature does not match its trusted comment"},
      {fixture("package.bin"), "untrusted comment: x\n#not base64#\ntrusted comment: y\nzz\n",
       "The update's signature cannot be read"},
  };
  for (const auto& c : cases) {
    offer(c.package, c.signature_file);
    EXPECT_EQ(run(cmd_install_update), CommandResult(fail(c.sentence)));
    // Checked after each case, which also proves that the next case starts from the same folder.
    expect_untouched();
  }
}

TEST_F(UpdaterTest, ASignatureForAnotherVersionIsARollbackAndWritesNothing) {
  // A signed older build offered as a far newer version.
  server.reply(ok_json(manifest("9.9.9", fixture("package.bin.minisig"))));
  // Package and signature are the pair that installs as 0.1.21 elsewhere, so the signature itself
  // holds. Only the version claimed by the manifest differs, and that must be enough to refuse.
  server.reply(ok_json(fixture("package.bin")));
  EXPECT_EQ(run(cmd_install_update),
            CommandResult(fail("The update's signature is not for version 9.9.9: the package was not installed")));
  expect_untouched();
}

TEST_F(UpdaterTest, ASignatureThatIsNotBase64WritesNothing) {
  // Built by hand because manifest() would encode the signature and so make it valid base64.
  server.reply(ok_json(nlohmann::json{{"version", "0.1.21"}, {"url", package_url()}, {"signature", "%%%"}}.dump()));
  server.reply(ok_json(fixture("package.bin")));
  EXPECT_EQ(run(cmd_install_update), CommandResult(fail("The update's signature cannot be read")));
  expect_untouched();
}

TEST_F(UpdaterTest, InstallRejectsWhenThereIsNothingToInstall) {
  // The signature is real, so the refusal comes from the version, which is not newer. No package
  // reply is queued for this run.
  server.reply(ok_json(manifest(std::string(VELMO_VERSION), fixture("package.bin.minisig"))));
  EXPECT_EQ(run(cmd_install_update), CommandResult(fail(std::string(kNoUpdate))));

  server.reply(ok_json(manifest("0.1.21", fixture("package.bin.minisig"))));
  server.reply(http_answer("HTTP/1.0 404 Not Found", "no such package"));
  EXPECT_EQ(run(cmd_install_update), CommandResult(fail("Download request failed with status: 404")));
  expect_untouched();
}

TEST_F(UpdaterTest, AFailedStartPutsTheOldProgramBack) {
  // Makes the recorded start fail, which happens after the download has been verified and put in
  // place.
  children.answer = std::unexpected(std::string("Permission denied (os error 13)"));
  offer(fixture("package.bin"), fixture("package.bin.minisig"));
  EXPECT_EQ(run(cmd_install_update), CommandResult(fail("Permission denied (os error 13)")));
  // The failed attempt is still recorded. It is cleared next because expect_untouched() demands an
  // empty list; that call then shows that the old program is back under its name and no velmo.old
  // remains.
  EXPECT_EQ(children.detached.size(), 1u);
  children.detached.clear();
  expect_untouched();
}

TEST_F(UpdaterTest, TheNewProgramRemovesThePreviousOneInAnInstallOnly) {
  folder.write("velmo.old", "before");
  // True means a file was removed. The second call finds nothing and answers false.
  EXPECT_TRUE(self.remove_previous_program());
  EXPECT_FALSE(fs::exists(folder.path() / "velmo.old"));
  EXPECT_FALSE(self.remove_previous_program());

  folder.write("velmo.old", "before");
  fs::remove(folder.path() / kInstallMarker);
  // Without the marker the answer is false as well, but here the file has to survive.
  EXPECT_FALSE(self.remove_previous_program());
  EXPECT_TRUE(fs::exists(folder.path() / "velmo.old"));
}

}  // namespace
}  // namespace velmo::update
