// The Options dialog as the user meets it. Opening: the dialog is built, every page object
// made, the tree filled and the remembered page created, loaded from fresh option groups
// and shown (goal: under 150 ms). Switching to a page not yet created: its controls built
// and loaded (goal: under 30 ms). OK after Reset: every page created, reset and saved
// (goal: under 300 ms). The peer is the same shape in plain Qt: a dialog with a tree and a
// stack of pages of fifteen check boxes (about what our pages hold), built and shown without
// our window layer, templates or settings; the ratio is what those cost.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/options_dialog/options_dlg.h"
#include "foundation/registry/reg_key.h"
#include "ui/message_box.h"

namespace {

void UsePrivateStore() {
  static const bool ready = [] {
    const auto dir = std::filesystem::temp_directory_path() / "picora-options-dialog-bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    setenv("PICORA_CONFIG_DIR", dir.c_str(), 1);
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
    key.SetDWORD("LastOptionPage", app::kGeneralPageId);
    return true;
  }();
  (void)ready;
}

struct Opened {
  std::unique_ptr<app::COptions> options = std::make_unique<app::COptions>();
  std::unique_ptr<app::COptionsDlg> dlg;
  Opened() {
    dlg = std::make_unique<app::COptionsDlg>(nullptr, options.get(), nullptr, true);
    dlg->Create();
  }
};

void BM_OpenDialog(benchmark::State& state) {
  UsePrivateStore();
  for (auto _ : state) {
    Opened opened;
    QApplication::processEvents();  // shown and laid out
    benchmark::DoNotOptimize(opened.dlg->GetActivePage());
    state.PauseTiming();
    opened.dlg.reset();
    opened.options.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenDialog)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_SwitchToNewPage(benchmark::State& state) {
  UsePrivateStore();
  for (auto _ : state) {
    state.PauseTiming();
    auto opened = std::make_unique<Opened>();
    state.ResumeTiming();
    opened->dlg->SelectPage(app::kFileListPageId);
    QApplication::processEvents();
    state.PauseTiming();
    opened.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SwitchToNewPage)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_OkAfterReset(benchmark::State& state) {
  UsePrivateStore();
  auto previous = ui::SetMessageBoxHook([](const ui::MessageBoxRequest&) { return ui::IDOK; });
  for (auto _ : state) {
    state.PauseTiming();
    auto opened = std::make_unique<Opened>();
    state.ResumeTiming();
    opened->dlg->ResetToDefaults(true);
    opened->dlg->OnOK();
    opened->options->SaveAll();
    state.PauseTiming();
    opened.reset();
    state.ResumeTiming();
  }
  ui::SetMessageBoxHook(previous);
}
BENCHMARK(BM_OkAfterReset)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The peer: a tree of seven items beside a stack of pages of fifteen check boxes, the first
// shown; with one page built (as opening builds one) or all seven (as Reset does).
void BM_PeerPlainQtDialog(benchmark::State& state) {
  const int built = int(state.range(0));
  for (auto _ : state) {
    auto dialog = std::make_unique<QDialog>();
    auto* layout = new QHBoxLayout(dialog.get());
    auto* tree = new QTreeWidget(dialog.get());
    auto* stack = new QStackedWidget(dialog.get());
    layout->addWidget(tree);
    layout->addWidget(stack, 1);
    for (int page = 0; page < 7; ++page) {
      new QTreeWidgetItem(tree, QStringList(QString::number(page)));
      if (page >= built) continue;
      auto* widget = new QWidget;
      auto* rows = new QVBoxLayout(widget);
      for (int box = 0; box < 15; ++box) rows->addWidget(new QCheckBox(QString::number(box)));
      stack->addWidget(widget);
    }
    dialog->show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(stack->currentWidget());
  }
}
BENCHMARK(BM_PeerPlainQtDialog)
    ->MeasureProcessCPUTime()
    ->Arg(1)
    ->Arg(7)
    ->Unit(benchmark::kMillisecond);

}  // namespace
