// The association check: the desktop entry it keeps passes the desktop's own validator, its
// Exec gives back the executable whatever its path holds, and the type list file is read
// safely.
#include "app/association_check.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>
#include <string>

#include "foundation/util/desktop_entry.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace app {
namespace {

// Each path makes a full trip: AssociationEntryText writes it into an entry, the validator judges
// the file, then Load and ExpandExec read it back. Passing the validator alone would not show that
// the right program is started.
TEST(AssociationEntry, PassesTheValidatorAndExecGivesTheExecutableBack) {
  const std::vector<std::string> mimeTypes = MimeTypesForExtensions({"jpg", "png", "tif"});
  EXPECT_NE(std::find(mimeTypes.begin(), mimeTypes.end(), "image/jpeg"), mimeTypes.end());
  EXPECT_NE(std::find(mimeTypes.begin(), mimeTypes.end(), "image/png"), mimeTypes.end());
  // Plain, then with a space, then with quotes, a dollar sign, a percent sign and a backslash.
  // Exec gives all of these a meaning of their own; a bare percent sign, for instance, starts a
  // field code.
  for (const std::string executable :
       {"/usr/bin/picora", "/opt/My Apps/picora", "/home/u/\"q\"/$HOME/100%/back\\slash/picora"}) {
    const fs::path path = picora::test::MakeTempDir("entry") / "picora.desktop";
    picora::test::WriteFile(path, AssociationEntryText(executable, mimeTypes));
    QProcess validator;
    validator.start("desktop-file-validate", {QString::fromStdString(path.string())});
    // This also fails when desktop-file-validate cannot be started, so the exit code below is read
    // only after a real run.
    ASSERT_TRUE(validator.waitForFinished(10000));
    EXPECT_EQ(validator.exitCode(), 0)
        << executable << "\n"
        << validator.readAllStandardOutput().toStdString() << picora::test::ReadFile(path);

    foundation::DesktopEntry entry;
    ASSERT_TRUE(entry.Load(path.string()));
    const auto command = foundation::ExpandExec(entry, {"/p/a.jpg", "/p/b c.jpg"});
    ASSERT_TRUE(command) << executable;
    // Three elements exactly: neither the executable nor "/p/b c.jpg" may be split at its space.
    EXPECT_EQ(*command, (std::vector<std::string>{executable, "/p/a.jpg", "/p/b c.jpg"}));
  }
}

TEST(AssociationEntry, TypeListFileIsReadSafely) {
  const fs::path dir = picora::test::MakeTempDir("sip");
  struct Case {
    const char* what;
    // A std::string, because one case starts with a zero byte and needs its length of 3 given; as
    // a C string it would be empty.
    std::string text;
    // In file order and lower case, so "JPG" is expected as "jpg". A bad name costs only its own
    // element, while a wrong root or broken XML costs the whole list.
    std::vector<std::string> extensions;
  } cases[] = {
      {"two types",
       "<associations><type extension=\"JPG\"/><type extension=\"png\"/></associations>",
       {"jpg", "png"}},
      {"odd names dropped",
       "<associations><type extension=\"../x\"/><type extension=\"\"/><type/>"
       "<type extension=\"a;b\"/><type extension=\"webp\"/></associations>",
       {"webp"}},
      {"another root", "<html><type extension=\"jpg\"/></html>", {}},
      {"broken XML", "<associations><type extension=\"jpg\">", {}},
      {"not XML", std::string("\0\xff\xfe", 3), {}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    const fs::path file = dir / "Picora.sip";
    picora::test::WriteFile(file, c.text);
    EXPECT_EQ(ReadShellIntegrationFile(file.string()), c.extensions) << c.what;
  }
  EXPECT_TRUE(ReadShellIntegrationFile((dir / "missing.sip").string()).empty());
  fs::resize_file(dir / "Picora.sip", (1 << 20) + 1);  // past the bound: not read at all
  EXPECT_TRUE(ReadShellIntegrationFile((dir / "Picora.sip").string()).empty());
}

// The calls share the one entry at AssociationEntryPath(), so their order matters: the second
// expects false only because the first has just written the same content.
TEST(AssociationEntry, WrittenOnceAndKeptCurrent) {
  const fs::path sip = picora::test::MakeTempDir("sip") / "Picora.sip";
  picora::test::WriteFile(sip, "<associations><type extension=\"jpg\"/></associations>");
  int option = 1;
  EXPECT_TRUE(VerifyAssociations(sip.string(), "/usr/bin/picora", {}, &option));
  EXPECT_FALSE(VerifyAssociations(sip.string(), "/usr/bin/picora", {}, &option));  // current
  EXPECT_TRUE(VerifyAssociations(sip.string(), "/opt/picora", {"png"}, &option));
  foundation::DesktopEntry entry;
  ASSERT_TRUE(entry.Load(AssociationEntryPath()));
  const auto types = entry.GetList("MimeType");
  // The sip file names only jpg, so image/png can only have come from the list passed as the third
  // argument.
  EXPECT_NE(std::find(types.begin(), types.end(), "image/png"), types.end());
  option = 0;
  // Without this removal the entry from the call before would still exist, and the last check
  // could not tell whether the switched-off call wrote one.
  fs::remove(AssociationEntryPath());
  EXPECT_FALSE(VerifyAssociations(sip.string(), "/opt/picora", {}, &option));  // switched off
  EXPECT_FALSE(fs::exists(AssociationEntryPath()));
}

}  // namespace
}  // namespace app
