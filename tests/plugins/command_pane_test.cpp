// Command and pane plug-ins through the host: the command record as the host copies it, the
// invocation record and what the host shows for each answer, and the pane's start record and
// its fit to the parent.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/util/message_box.h"
#include "plugins/command_invocation.h"
#include "plugins/plugin_manager.h"
#include "plugins/plugin_strings.h"
#include "plugins/view/pane_host.h"
#include "test_env.h"

namespace picora::test {
namespace {

namespace fs = std::filesystem;

// Gives every callback slot of a table a distinct made-up address.
template <typename Table>
void FillSlots(Table& table, uintptr_t first) {
  // The loop below writes whole pointers, so a size that is no multiple of one would leave the
  // last bytes of the table unfilled.
  static_assert(sizeof(Table) % sizeof(void*) == 0);
  for (size_t i = 0; i < sizeof(Table) / sizeof(void*); ++i) {
    // With first = 0x1000, slot 0 holds 0x1000, slot 1 holds 0x1001 and so on. No two slots match,
    // so a shifted or swapped slot shows in a memcmp. The values serve for comparison and cannot
    // be called.
    const uintptr_t value = first + i;
    std::memcpy(reinterpret_cast<char*>(&table) + i * sizeof(void*), &value, sizeof value);
  }
}

// The host's plug-in objects over the test file, and a load of our own that keeps the file
// mapped (the host unloads it after a command) so its Test* exports stay readable.
class CommandPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path source = fs::path(PICORA_TEST_PLUGIN_DIR) / "cx_px_test.apl";
    const fs::path folder = MakeTempDir("apl");
    fs::copy_file(source, folder / source.filename());
    // This must be the copy in the plug-in folder, not the source file. The loader keeps one image
    // per file, so what a Test* export sets or reads here is the state the host's load uses; the
    // source would be a second image with its own globals.
    own_ = dlopen((folder / source.filename()).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(own_, nullptr) << dlerror();
    // The folder holds nothing but the copied file, which is why one entry per kind is expected
    // below.
    store_.Key(plugins::kSettingsKeyPath)->SetString("PIFolderV2", folder.string());
    manager_ = std::make_unique<plugins::PlugInManager>(&store_);
    plugins::InitRecord record;
    record.applicationFolder = MakeTempDir("app").string();
    record.quiet = true;
    manager_->Initialize(record);
    manager_->RegisterPlugIns(plugins::kCommand | plugins::kPane);
    plugins::PlugInTable table;
    manager_->GetCommandPlugIns(table);
    ASSERT_EQ(table.size(), 1u);
    // The cast has no run-time check: it relies on the table having just been filled with command
    // plug-ins. The pointer is borrowed, and the fixture does not delete it.
    command_ = static_cast<plugins::CX_PlugIn*>(table[0]);
    manager_->GetPanePlugIns(table);
    ASSERT_EQ(table.size(), 1u);
    pane_ = static_cast<plugins::PX_PlugIn*>(table[0]);
    // Answering IDOK at once keeps a test from waiting on a box. The hook captures this fixture,
    // so TearDown has to put the previous one back.
    previousHook_ = foundation::SetMessageBoxHook([this](const foundation::MessageBoxRequest& r) {
      boxes_.push_back(r.caption + "|" + r.text);
      return foundation::IDOK;
    });
  }
  void TearDown() override {
    foundation::SetMessageBoxHook(previousHook_);
    // The manager goes while our own load still holds the library, so no plug-in code is unmapped
    // under it.
    manager_.reset();
    if (own_) dlclose(own_);
  }

  // Fn is a function type, such as void(int32_t, uint32_t). An unknown name gives null, so tests
  // check the result before calling it.
  template <typename Fn>
  Fn* Export(const char* name) {
    return reinterpret_cast<Fn*>(dlsym(own_, name));
  }

  // Declared before manager_, which keeps a pointer to it: members are destroyed in reverse order,
  // so the store outlives the manager.
  plugins::MemorySettingsStore store_;
  std::unique_ptr<plugins::PlugInManager> manager_;
  plugins::CX_PlugIn* command_ = nullptr;
  plugins::PX_PlugIn* pane_ = nullptr;
  void* own_ = nullptr;
  foundation::MessageBoxHook previousHook_;
  std::vector<std::string> boxes_;
};

TEST_F(CommandPaneTest, ShortCommandRecordEndsInZeros) {
  const auto info = command_->Info();
  ASSERT_TRUE(info);
  ASSERT_EQ(info->EntryCount(), 1u);
  const CXP_CommandS& c = info->Command(0);
  EXPECT_STREQ(c.name, "Test command");
  EXPECT_EQ(c.value, 7u);
  // Raw bytes are compared, so padding and fields past the short size are covered alike.
  const auto* bytes = reinterpret_cast<const uint8_t*>(&c);
  for (size_t i = CXP_COMMAND_SHORT_SIZE; i < sizeof c; ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(c.selection, 0u);
}

TEST_F(CommandPaneTest, InvocationRecordAndAnswers) {
  auto setAnswer = Export<void(int32_t, uint32_t)>("TestSetCommandAnswer");
  auto last = Export<const CXP_InvocationS*()>("TestLastInvocation");
  auto lastItem = Export<const CXP_ItemS*(uint32_t)>("TestLastItem");
  auto lastPath = Export<const char*(uint32_t)>("TestLastItemPath");
  ASSERT_TRUE(setAnswer && last && lastItem && lastPath);

  QWidget parent;
  plugins::CommandCallbacks callbacks{};
  FillSlots(callbacks, 0x1000);
  // The second item carries two property bits, expected back together as 0x18.
  const std::vector<plugins::CommandItem> items = {{0x04, "/photos/a.jpg", 11},
                                                   {0x08 | 0x10, "/photos/b.png", 12}};
  struct Case {
    int32_t answer;
    uint32_t result;
    bool ok;
    // What the caller gets from result: 0xFF comes back as 3 and 0x02 as 2, while a failing answer
    // gives 0.
    uint32_t bits;
    // A string number for PlugInString. CXP_ERR_DISABLED has 0 here although the call fails: that
    // refusal is silent.
    unsigned shownText;  // 0: no box
  };
  const Case cases[] = {
      {0, 0xFF, true, 3, 0},
      {0, 0x02, true, 2, 0},
      {CXP_ERR_DISABLED, 0, false, 0, 0},
      {CXP_ERR_UNSUPPORTED, 0, false, 0, 6759},
      {CXP_ERR_CANCELLED, 0, false, 0, 6757},
      {-1234, 0, false, 0, 6743},  // no text of its own: the internal error
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    boxes_.clear();
    setAnswer(c.answer, c.result);
    // 99 is no expected value, so a call that left bits unwritten would fail the check, even where
    // the answer is an error.
    uint32_t bits = 99;
    EXPECT_EQ(plugins::InvokePlugInCommand(command_, 1, items, &parent, callbacks, &bits), c.ok);
    EXPECT_EQ(bits, c.bits);
    if (c.shownText)
      EXPECT_EQ(boxes_, std::vector<std::string>{plugins::PlugInString(978) + "|" +
                                                 plugins::PlugInString(c.shownText)});
    else
      EXPECT_TRUE(boxes_.empty());

    const CXP_InvocationS* inv = last();
    EXPECT_EQ(inv->magic, 2047u);
    EXPECT_EQ(inv->command, 1u);
    EXPECT_EQ(inv->itemCount, 2u);
    EXPECT_EQ(inv->parent, &parent);
    EXPECT_EQ(std::memcmp(&inv->callbacks, &callbacks, sizeof callbacks), 0);
    for (uint32_t r : inv->reserved) EXPECT_EQ(r, 0u);
    EXPECT_STREQ(lastPath(0), "/photos/a.jpg");
    EXPECT_STREQ(lastPath(1), "/photos/b.png");
    EXPECT_EQ(lastItem(1)->properties, 0x18u);
    EXPECT_EQ(lastItem(1)->value, 12u);
    // The OR is zero only when both fields are.
    EXPECT_EQ(lastItem(1)->field12 | lastItem(1)->field16, 0u);
    // The command's use ended: the library was let go.
    EXPECT_EQ(command_->module, nullptr);
  }
}

TEST_F(CommandPaneTest, PaneStartsWithItsRecordAndFollowsTheParent) {
  auto lastStart = Export<const PXP_StartS*()>("TestLastStart");
  ASSERT_TRUE(lastStart);
  QWidget parent;
  parent.resize(300, 200);
  plugins::PaneCallbacks callbacks{};
  FillSlots(callbacks, 0x2000);

  QWidget* window = plugins::StartPlugInPane(pane_, 0, &parent, 4242, callbacks);
  ASSERT_NE(window, nullptr);
  const PXP_StartS* start = lastStart();
  EXPECT_EQ(start->zero, 0u);
  EXPECT_EQ(start->magic, 4095u);
  EXPECT_EQ(start->pane, 0u);
  EXPECT_EQ(start->parent, &parent);
  EXPECT_EQ(start->identifier, 4242u);
  EXPECT_EQ(std::memcmp(&start->callbacks, &callbacks, sizeof callbacks), 0);
  for (uint32_t r : start->reserved) EXPECT_EQ(r, 0u);
  EXPECT_EQ(start->host, nullptr);

  EXPECT_EQ(window->parentWidget(), &parent);
  // The pane already covers the parent on return, before any event is processed.
  EXPECT_EQ(window->geometry(), parent.rect());
  // This resize happens while the parent is hidden, when Qt holds back the resize event until the
  // widget is shown. The fit is therefore checked only after show() and a second resize.
  parent.resize(640, 480);
  QApplication::processEvents();
  parent.show();
  parent.resize(500, 350);
  QApplication::processEvents();
  EXPECT_EQ(window->geometry(), parent.rect());
  // A fixed size as well, since comparing with parent.rect() alone would also pass if neither
  // widget had changed.
  EXPECT_EQ(window->size(), QSize(500, 350));

  // Without a parent nothing starts.
  EXPECT_EQ(plugins::StartPlugInPane(pane_, 0, nullptr, 1, callbacks), nullptr);
}

}  // namespace
}  // namespace picora::test
