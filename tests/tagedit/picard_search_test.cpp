#include "tagedit/picard_search.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "support/temp_folder.hpp"
#include "tagedit/picard_desktop_entries.hpp"

namespace velmo::tagedit {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;
using Paths = std::vector<std::string>;

// The program each entry file runs, as the test names it; files it does not
// name are no desktop entries.
class ListedEntries final : public desktop::DesktopEntries {
 public:
  std::optional<std::string> program_of(const fs::path& entry) override {
    const auto found = programs.find(entry.string());
    if (found == programs.end()) return std::nullopt;
    return found->second;
  }
  std::map<std::string, std::string> programs;
};

// A data base, a PATH and XDG_DATA_DIRS inside one temporary folder.
class PicardSearch : public ::testing::Test {
 protected:
  std::string base() const { return (tmp_.path() / "share").string(); }
  PicardEnv env() const {
    return {{"XDG_DATA_HOME", base()}, {"XDG_DATA_DIRS", (tmp_.path() / "sys").string()}, {"PATH", path_}};
  }
  // A file that passes the regular-file test.
  std::string program(const std::string& relative) const { return tmp_.write(relative, "#!/bin/sh\n").string(); }
  void remember(const char* owner, const std::string& content) const {
    test_support::write_file(fs::path(base()) / owner / "picard_path.txt", content);
  }

  // Writes an entry file whose program is `program`.
  void list(const std::string& entry, const std::string& program) {
    test_support::write_file(entry, "[Desktop Entry]\n");
    entries_.programs[entry] = program;
  }
  std::optional<std::string> find() { return find_picard(env(), &entries_); }

  TempFolder tmp_;
  std::string path_;
  ListedEntries entries_;
};

TEST_F(PicardSearch, RememberedFilesAreTheThreeInOrderUnderTheBase) {
  EXPECT_EQ(picard_path_files(env()), (std::vector<fs::path>{base() + "/com.dravik.dj/picard_path.txt",
                                                            base() + "/com.velmo.orba/picard_path.txt",
                                                            base() + "/com.velmo.player/picard_path.txt"}));
  EXPECT_EQ(picard_path_files({{"HOME", "/home/u"}})[0], "/home/u/.local/share/com.dravik.dj/picard_path.txt");
  EXPECT_TRUE(picard_path_files({}).empty());
  EXPECT_TRUE(picard_path_files({{"XDG_DATA_HOME", "rel"}, {"HOME", "also-rel"}}).empty());
}

// Only blanks around the path are taken off: quotes, a byte-order mark or a
// second line stay in it, and the search goes past it.
TEST_F(PicardSearch, ARememberedPathIsTheWholeFileTrimmed) {
  const std::string prog = program("bin/tagger");
  const struct {
    std::string content;
    bool found;
  } cases[] = {
      {" \t" + prog + "\r\n", true},
      {prog, true},
      {"\"" + prog + "\"", false},
      {"\xEF\xBB\xBF" + prog, false},
      {prog + "\n/second/line", false},
      {prog + "\xFF", false},  // not UTF-8: the file gives nothing
      {" \r\n", false},
  };
  for (const auto& c : cases) {
    remember("com.velmo.player", c.content);
    const auto found = find();
    EXPECT_EQ(found == prog, c.found) << c.content;
  }
  EXPECT_FALSE(read_remembered_path(tmp_.path() / "missing.txt"));
}

TEST_F(PicardSearch, TheDjProgramsPathWinsAndAFolderIsNoProgram) {
  const std::string dj = program("dj/picard"), own = program("own/anything.bin");
  remember("com.dravik.dj", dj);
  remember("com.velmo.player", own);
  EXPECT_EQ(find(), dj);
  remember("com.dravik.dj", (tmp_.path() / "dj").string());  // a folder is not completed with a name
  EXPECT_EQ(find(), own);
}

TEST_F(PicardSearch, FixedPlacesComeInOrderAndPathSkipsEmptyAndRelativeEntries) {
  remember("com.velmo.orba", "/remembered/picard");
  path_ = "/bin::relative/bin:/usr/bin:";
  EXPECT_EQ(fixed_place_candidates(env()),
            (Paths{"/remembered/picard", base() + "/flatpak/exports/bin/org.musicbrainz.Picard",
                   "/var/lib/flatpak/exports/bin/org.musicbrainz.Picard", "/snap/bin/picard", "/bin/picard",
                   "/usr/bin/picard"}));
  // Without a base there is neither a remembered path nor a user flatpak.
  EXPECT_EQ(fixed_place_candidates({{"PATH", ""}}),
            (Paths{"/var/lib/flatpak/exports/bin/org.musicbrainz.Picard", "/snap/bin/picard"}));
}

// Flatpak exports its launcher as a link; one whose target is gone still
// counts as Picard's place, while a folder there does not.
TEST_F(PicardSearch, AUserFlatpakLauncherPassesEvenAsADanglingLink) {
  const fs::path launcher = fs::path(base()) / "flatpak/exports/bin/org.musicbrainz.Picard";
  fs::create_directories(launcher.parent_path());
  fs::create_directory_symlink(tmp_.path() / "gone", launcher);
  EXPECT_EQ(find(), launcher.string());
  EXPECT_FALSE(is_regular_file_path(launcher.string()));
  fs::remove(launcher);
  fs::create_directory(launcher);
  EXPECT_TRUE(is_present_non_folder(program("bin/picard")));
  EXPECT_FALSE(is_present_non_folder(launcher.string()));
}

TEST_F(PicardSearch, PathFoldersAreSearchedWhenNothingEarlierExists) {
  const std::string prog = program("bin2/picard");
  path_ = (tmp_.path() / "bin1").string() + ":" + (tmp_.path() / "bin2").string();
  EXPECT_EQ(find(), prog);
}

TEST_F(PicardSearch, ApplicationFoldersFollowTheBaseThenXdgDataDirs) {
  EXPECT_EQ(application_folders({{"XDG_DATA_HOME", "/d"}, {"XDG_DATA_DIRS", "/a/:rel::/b:/"}}),
            (Paths{"/d/applications", "/a/applications", "/b/applications", "/applications"}));
  EXPECT_EQ(application_folders({}), (Paths{"/usr/local/share/applications", "/usr/share/applications"}));
  EXPECT_EQ(application_folders({{"XDG_DATA_DIRS", ""}}),
            (Paths{"/usr/local/share/applications", "/usr/share/applications"}));
}

// Entries named like Picard give the program they run when its name is
// Picard's; the others, flatpak's included, give nothing.
TEST_F(PicardSearch, DesktopEntriesGiveTheProgramsNamedLikePicard) {
  const std::string sys_apps = (tmp_.path() / "sys/applications").string();
  const std::string user_apps = base() + "/applications";
  const std::string tool = program("opt/MusicBrainz/Picard-Tool");
  // A name other than "picard": stage A already tries that one in PATH.
  const std::string in_path = program("bin/picard-beta");
  path_ = "rel:" + (tmp_.path() / "nowhere").string() + ":" + (tmp_.path() / "bin").string();
  list(user_apps + "/my-picard.desktop", tool);
  list(sys_apps + "/org.musicbrainz.Picard.desktop", "picard-beta");
  list(sys_apps + "/picard-flatpak.desktop", "/usr/bin/flatpak");
  list(sys_apps + "/picard-helper.desktop", "/usr/bin/other-tool");
  list(sys_apps + "/picard-relative.desktop", "opt/picard");
  test_support::write_file(sys_apps + "/picard-broken.desktop", "not a key file\n");
  list(sys_apps + "/tagger.desktop", "/opt/picard/picard");
  EXPECT_EQ(desktop_entry_candidates(env(), entries_),
            (Paths{tool, (tmp_.path() / "nowhere/picard-beta").string(), in_path}));
  // Stage B is reached only when stage A found nothing, and takes regular
  // files only; without a reader of entries it is not reached at all.
  EXPECT_EQ(find(), tool);
  EXPECT_EQ(find_picard(env(), nullptr), std::nullopt);
  fs::remove(tool);
  fs::create_symlink(tmp_.path() / "gone", tool);
  EXPECT_EQ(find(), in_path);
}

}  // namespace
}  // namespace velmo::tagedit
