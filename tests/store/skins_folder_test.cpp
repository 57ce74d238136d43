/*
 * Lists skins from two folders and opens the skins folder through a recorder, so no desktop
 * program starts. Each test fills the fixture's temporary data base and compares whole results, so
 * order and spelling count as well as content.
 */
#include <unistd.h>

#include "store/skins_folder.hpp"
#include "support.hpp"
#include "support/recording_opener.hpp"

namespace velmo::store {
namespace {

using test_support::RecordingOpener;
using test_support::write_file;
using SkinsFolder = testing::DataHome;

TEST_F(SkinsFolder, ListsSkinFilesOfBothFoldersServerEditionFirst) {
  const auto ours = data() / "Skins";
  const auto server = base() / "com.velmo.orba" / "Skins";
  // Cool.WSZ and retro.Zip are expected in the list, so case in the extension is ignored; the bare
  // .wsz is left out.
  for (const char* name : {"plain.wsz", "Cool.WSZ", "retro.Zip", "Base.wsz", "skin.wsz.bak", "notes.txt", ".wsz"})
    write_file(ours / name, "PK");
  std::filesystem::create_directories(ours / "folder.zip");  // a folder named like a skin counts
  write_file(server / "Base.wsz", "PK");
  write_file(server / "aqua.zip", "PK");
  // Case is ignored in the order too: in byte order Base would come before aqua.
  EXPECT_EQ(list_skins(data()), (std::vector<std::string>{
                                    (server / "aqua.zip").string(),
                                    (server / "Base.wsz").string(),
                                    (ours / "Base.wsz").string(),
                                    (ours / "Cool.WSZ").string(),
                                    (ours / "folder.zip").string(),
                                    (ours / "plain.wsz").string(),
                                    (ours / "retro.Zip").string(),
                                }));
}

TEST_F(SkinsFolder, NoFoldersNoSkins) { EXPECT_TRUE(list_skins(data()).empty()); }

TEST_F(SkinsFolder, RelativeDataFolderGivesRelativePaths) {
  write_file(base() / "Skins" / "a.wsz", "PK");
  write_file(base() / "com.velmo.orba" / "Skins" / "b.zip", "PK");
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(base());
  const auto skins = list_skins(".");
  // The working directory belongs to the whole process, so it is put back before the check.
  std::filesystem::current_path(before);
  // The standard library gives "." an empty parent path, hence no "./" on the second entry. Our
  // own skin comes first here, so the server edition does not lead in every listing.
  EXPECT_EQ(skins, (std::vector<std::string>{"./Skins/a.wsz", "com.velmo.orba/Skins/b.zip"}));
}

TEST_F(SkinsFolder, OpensTheSkinsFolderAsAFileAddressEvenWhenMissing) {
  RecordingOpener opener(fail("no desktop"));
  const auto odd = base() / "my data é#%";
  open_skins_folder(odd, &opener);
  ASSERT_EQ(opener.uris.size(), 1u);
  // é is two bytes in UTF-8, each escaped; a bare # or % would change what the address means.
  EXPECT_EQ(opener.uris[0], "file://" + base().string() + "/my%20data%20%C3%A9%23%25/Skins");
  EXPECT_FALSE(std::filesystem::exists(odd));
  open_skins_folder(odd, nullptr);  // no desktop: nothing happens
}

}  // namespace
}  // namespace velmo::store
