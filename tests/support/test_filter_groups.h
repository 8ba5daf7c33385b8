#pragma once
// Filter groups for tests that run the image editor through its host, installed under one of
// the group table's names for the life of a scope: the library's negative (what
// `convert -negate` gives), or one more on every byte of the rows, so that every apply gives
// a picture of its own.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "editor/manager/filter_base.h"
#include "editor/manager/filter_group_table.h"
#include "editor/manager/filter_info.h"
#include "imaging/colour/adjust.h"

namespace picora::test {

enum class TestEffect { kNegative, kPlusOne };

class TestFilterGroup : public editor::IFilterBase {
 public:
  TestFilterGroup(std::string name, std::uint32_t flags, TestEffect effect,
                  const std::function<void()>* duringApply = nullptr)
      : name_(std::move(name)), flags_(flags), effect_(effect), duringApply_(duringApply) {}
  void Initialize(editor::FilterInfo* info, editor::IFilterCB* callback) override {
    editor::IFilterBase::Initialize(info, callback);
    info->flags = flags_;
  }
  int CreateWindow(QWidget* parent, QWidget** window) override;
  void SetSourceImage(const imaging::Dib*) override {}
  int Apply(const imaging::Dib* source, imaging::Dib** output, RECT*, int, int,
            imaging::DibProgressProc, imaging::DibProgressContext, int*) override {
    // What the user may do while a group works (its progress pumps the event queue).
    if (duringApply_ && *duringApply_) (*duringApply_)();
    if (effect_ == TestEffect::kNegative) {
      *output = imaging::NegativeDib(source);
    } else {
      auto* copy = new imaging::Dib;
      copy->Copy(*source);
      for (std::int64_t i = 0; i < copy->GetImageSize(); ++i) ++copy->bits[i];
      *output = copy;
    }
    return *output && !(*output)->IsEmpty() ? 1 : 0;
  }
  std::string GetDescription(int) override { return description; }
  std::string GetPresetKeyName() override { return "Negative"; }
  void WriteSettings(editor::SettingsBlob*) override {}
  int IsModified() override { return 1; }
  std::string GetName() override { return name_; }

  std::string description = "測試負片";

 private:
  std::string name_;
  std::uint32_t flags_;
  TestEffect effect_;
  const std::function<void()>* duringApply_;
};

// Installs the test group under `name` (one of the table's fifteen) until it goes.
class ScopedTestGroup {
 public:
  explicit ScopedTestGroup(std::string name,
                           std::uint32_t flags = editor::kFilterFlagPreviewBar |
                                                 editor::kFilterFlagApplyButton,
                           TestEffect effect = TestEffect::kNegative)
      : name_(std::move(name)) {
    editor::FilterGroupTable::Current().Install(
        name_, [name = name_, flags, effect, hook = &duringApply](int, editor::IFilterCB*) {
          return std::make_unique<TestFilterGroup>(name, flags, effect, hook);
        });
  }
  ~ScopedTestGroup() { editor::FilterGroupTable::Current().Install(name_, {}); }
  ScopedTestGroup(const ScopedTestGroup&) = delete;
  ScopedTestGroup& operator=(const ScopedTestGroup&) = delete;

  // Runs inside every Apply of the group's instances, when set.
  std::function<void()> duringApply;

 private:
  std::string name_;
};

}  // namespace picora::test

#include <QWidget>

inline int picora::test::TestFilterGroup::CreateWindow(QWidget* parent, QWidget** window) {
  *window = new QWidget(parent);
  return 1;
}
