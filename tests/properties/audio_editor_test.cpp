// The audio annotation editor in the running browser window: a picture without audio records
// a 440 Hz tone from the private sound server's null sink and keeps it beside the picture;
// recordings are combined with the sound by every mode (a capture of our own hands in known
// bytes); a 4-bit annotation is edited as 16-bit sound and goes back to 4 bits, or stays 16-bit
// when the converter fails; Cancel and a full disk leave the old annotation whole; a file
// chosen in Save As stays while the editor's own working files go.
#include "properties/audio/audio_editor.h"

#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <numbers>
#include <set>

#include "browser/browser_frame.h"
#include "dialog_script.h"
#include "frames/audio_editor.h"
#include "platform/folders.h"
#include "properties/audio/adpcm_converter.h"
#include "properties/audio/mac_slider.h"
#include "properties/audio/wave_stream.h"
#include "properties/media_pages.h"
#include "properties_pane_fixture.h"
#include "resources/strings.h"
#include "sound_server.h"
#include "ui/cmd_ui.h"
#include "ui/common_dialogs.h"
#include "ui/controls/combo_box.h"
#include "ui/message_box.h"

// No POSIX header has to declare environ, so it is declared here for Spawn, which passes it on to
// give the child shell this process's environment.
extern char** environ;

namespace properties_test {

using picora::test::PrivateSoundServer;
using picora::test::SharedSoundServer;
namespace {

using D = CDlgAudioEditor;
using Bytes = std::vector<BYTE>;
namespace ar = audio_recording;

// A file that cannot be opened gives an empty result, not a failure, so comparing with bytes read
// earlier also notices a file that has gone.
Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Runs a shell command and gives back its standard output without the trailing newlines and
// spaces, so soxi's "44100\n" compares equal to "44100". When the pipe cannot be opened the result
// is empty.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), int(buffer.size()), pipe)) out += buffer.data();
    ::pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// A PCM WAVE file's format and sample bytes, by our reader.
struct Wave {
  WaveFormat format;
  Bytes bytes;
};
// A file that does not open as a wave gives a default format and no bytes. The caller's comparison
// is what fails then, not this helper.
Wave ReadWave(const fs::path& path) {
  Wave wave;
  CWaveStream stream;
  if (stream.Open(path.string(), nullptr, CWaveStream::kRead) != 0) return wave;
  wave.format = *stream.GetFormat();
  wave.bytes.resize(stream.GetSize());
  DWORD read = 0;
  stream.Read(wave.bytes.data(), DWORD(wave.bytes.size()), &read);
  // Cut down to what was really read, so that a short read shows as missing bytes and not as a
  // tail of zeros that looks like sound.
  wave.bytes.resize(read);
  return wave;
}
// Returns void because ASSERT_EQ needs it. A failure ends this helper alone, and the calling test
// goes on with its next line.
void WriteWave(const fs::path& path, const WaveFormat& format, const Bytes& bytes) {
  ASSERT_EQ(ar::WriteWaveFile(path.string(), format, {std::span<const BYTE>(bytes)}), 0);
}
// Writes each value low byte first, the order of samples in a WAVE file: -100 is 0xFF9C and
// becomes 9C FF.
Bytes Samples16(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) {
    out.push_back(BYTE(v & 0xFF));
    out.push_back(BYTE((v >> 8) & 0xFF));
  }
  return out;
}
// The reverse of Samples16. The test i + 1 < size drops an odd last byte and also holds for an
// empty vector, where size - 1 would wrap round.
std::vector<std::int16_t> AsSamples(const Bytes& b) {
  std::vector<std::int16_t> out;
  for (std::size_t i = 0; i + 1 < b.size(); i += 2)
    out.push_back(std::int16_t(b[i] | b[i + 1] << 8));
  return out;
}

// The strength of one frequency in 16-bit mono samples (Goertzel).
double Power(const std::vector<std::int16_t>& s, double frequency, double rate) {
  // The recurrence resonates at the wanted frequency: each step adds k times the last state and
  // takes away the one before it, so a and b grow steadily only when the samples hold that tone.
  const double k = 2 * std::cos(2 * std::numbers::pi * frequency / rate);
  double a = 0, b = 0;
  for (std::int16_t x : s) {
    const double y = x + k * a - b;
    b = a;
    a = y;
  }
  // The squared magnitude, from the last two states. It is not divided by the number of samples,
  // so two results can be compared only when they come from the same samples.
  return a * a + b * b - k * a * b;
}

// Starts the command through sh and returns at once. Callers begin the command with exec so that
// the pid is the tool's own and a signal reaches it directly, and they must wait for the pid
// afterwards.
pid_t Spawn(const std::string& command) {
  pid_t pid = 0;
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  EXPECT_EQ(::posix_spawnp(&pid, "sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  return pid;
}

// A capture device that hands in the bytes the test gives it.
class FakeCapture : public ar::CaptureBackend {
 public:
  // One capture over the owner's bytes: Start loads them, Read takes them off the front, and
  // Available falls to zero once they are used up. The owner is a plain pointer, so the
  // FakeCapture has to outlive its streams.
  class Stream : public ar::CaptureStream {
   public:
    explicit Stream(FakeCapture* owner) : owner_(owner) {}
    bool IsFormatSupported(const WaveFormat&) override { return true; }
    bool Start(const WaveFormat& format, DWORD) override {
      // Keeps the format of every start, so that a test can see both which format was asked for
      // and that no capture began at all.
      owner_->started.push_back(format);
      // A copy, because Read empties pending_. The owner's recording stays whole, and the next
      // Start delivers it again from the beginning.
      pending_ = owner_->recording;
      capturing_ = true;
      return true;
    }
    DWORD Available() override { return DWORD(pending_.size()); }
    DWORD Read(BYTE* out, DWORD size) override {
      // Asking for more than is left gives a short read, and asking when nothing is left gives 0.
      const DWORD n = std::min<DWORD>(size, DWORD(pending_.size()));
      std::copy(pending_.begin(), pending_.begin() + n, out);
      pending_.erase(pending_.begin(), pending_.begin() + n);
      return n;
    }
    bool Stop() override {
      capturing_ = false;
      return true;
    }
    bool IsCapturing() const override { return capturing_; }

   private:
    FakeCapture* owner_;
    Bytes pending_;
    bool capturing_ = false;
  };
  std::vector<ar::CaptureDeviceInfo> Devices() override { return {{"", "Fake input"}}; }
  std::unique_ptr<ar::CaptureStream> Open(const std::string&) override {
    return std::make_unique<Stream>(this);
  }
  Bytes recording;
  std::vector<WaveFormat> started;
};

class AudioEditorTest : public PropertiesPaneFixture {
 protected:
  void SetUp() override {
    SharedSoundServer();
    PropertiesPaneFixture::SetUp();
    RegisterAudioEditor();
    // Takes the place of the message boxes, so nobody has to press a button: the text is kept in
    // boxes, and the answer is the next one queued, or OK when the queue is empty.
    previousBoxes_ = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      if (answers.empty()) return ui::IDOK;
      const int answer = answers.front();
      answers.pop_front();
      return answer;
    });
    previousFiles_ = ui::SetFileDialogHook([this](const ui::FileDialogRequest& r) {
      fileRequests.push_back(r);
      // With chosenFile empty the answer goes back just as it was constructed, with no path in it.
      ui::FileDialogAnswer answer;
      if (!chosenFile.empty()) {
        answer.result = ui::IDOK;
        answer.paths = {chosenFile};
      }
      return answer;
    });
  }
  // The hooks capture this fixture and the capture backend may point at its fake member, so all of
  // them are taken out before the fixture is destroyed. The base class clears up last.
  void TearDown() override {
    ar::SetCaptureBackend(nullptr);
    ar::SetFourBitConverter({});
    ui::SetFileDialogHook(previousFiles_);
    ui::SetMessageBoxHook(previousBoxes_);
    PropertiesPaneFixture::TearDown();
  }
  // QAbstractButton::click does nothing on a disabled button, so the state is asserted first;
  // otherwise a test would go on as if the press had happened. The handler runs inside this call,
  // which means answers for its message boxes must be queued beforehand.
  static void Click(D* editor, UINT id) {
    auto* button = dynamic_cast<QAbstractButton*>(editor->GetDlgItem(id));
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isEnabled()) << id;
    button->click();
  }
  static bool Enabled(D* editor, UINT id) { return editor->GetDlgItem(id)->isEnabled(); }
  static void SetSlider(D* editor, UINT id, int position) {
    editor->GetDlgItem<CMyMacSliderCtrl>(id)->SetPos(position);
  }
  // Finds the entry by the same text the editor's list shows, so a test names a format and not an
  // index. The index is set through QComboBox, which emits its change signal when the index really
  // changes.
  static void ChooseFormat(D* editor, const WaveFormat& format) {
    auto* box = editor->GetDlgItem<ui::ComboBox>(D::kFormatBoxId);
    const int at = box->FindStringExact(-1, ar::FormatText(format));
    ASSERT_GE(at, 0) << ar::FormatText(format);
    static_cast<QComboBox*>(box)->setCurrentIndex(at);
  }
  // Records once: the capture's bytes go into the working file and join the sound by mode.
  static void Record(D* editor) {
    // The same button starts and stops. In Replace, Append and the other modes the join is made by
    // the time the second click returns, so callers read the sound straight away.
    Click(editor, D::kRecordId);
    ASSERT_TRUE(editor->IsRecording());
    // Runs the event loop for 60 ms, not a plain sleep, so that timers and events of the editor
    // are still handled while it records.
    QTest::qWait(60);
    Click(editor, D::kRecordId);
    ASSERT_FALSE(editor->IsRecording());
  }
  bool Shown(UINT id) const {
    // Compares just the first 12 bytes of the resource string, at the start of the box's text
    // (rfind at position 0), so a message still matches when something was filled in further on.
    const std::string text = resources::LoadString(id);
    return std::find_if(boxes.begin(), boxes.end(), [&](const std::string& b) {
             return b.rfind(text.substr(0, std::min<std::size_t>(text.size(), 12)), 0) == 0;
           }) != boxes.end();
  }
  // Runs the editor on a copy of `sound` (as EditItemAudio gives it) through the script.
  int RunEditor(const fs::path& sound, const std::function<void(D*)>& drive) {
    // Stays empty when no sound is given, and the editor then opens without one.
    std::string working;
    if (!sound.empty()) {
      working = MakeAnnotationSoundFile();
      // overwrite_existing lets the copy succeed when the new working path already has a file. The
      // editor gets the copy, so a test can compare the source file with what it wrote there.
      fs::copy_file(sound, working, fs::copy_options::overwrite_existing);
    }
    picora::test::DialogScript script;
    // Shows that the step really ran. Without it a dialog that closed by itself would skip every
    // check in drive and the test would still pass.
    bool driven = false;
    // Queued before DoModal, which does not return until the dialog closes. For the same reason
    // drive has to end with a click on OK or Cancel.
    script.Then([&](QWidget* w) {
      auto* editor = dynamic_cast<D*>(w);
      ASSERT_NE(editor, nullptr);
      driven = true;
      drive(editor);
    });
    CDlgAudioEditor editor("x.jpg", root.string(), working);
    const int result = editor.DoModal();
    EXPECT_TRUE(driven);
    return result;
  }
  // Tests take this list before the editor runs and then check that each path found afterwards was
  // in it. A path that has gone in the meantime is no failure; a new one is.
  std::set<fs::path> TemporaryFiles() const {
    std::set<fs::path> out;
    for (const auto& entry : fs::directory_iterator(platform::GetTempPath()))
      out.insert(entry.path());
    return out;
  }
  // Sent from the list as the user's menu or key would, in the window the user works in.
  bool RunCommand(UINT id) {
    // ExecuteCommand starts from the widget with the focus, so the window is made active and the
    // list focused first. False means that one of these did not happen or that the command was not
    // carried out.
    QWidget* list = browser->GetFileListController()->GetList();
    if (!picora::test::ActivateWindowOf(list)) return false;
    list->setFocus();
    if (!PumpUntil([list] { return list->hasFocus(); }, 30000)) return false;
    return ui::ExecuteCommand(QApplication::focusWidget(), id);
  }

  // Answers for the coming message boxes, first one first. A test sets them just before the click
  // that asks the questions.
  std::deque<int> answers;
  std::vector<ui::FileDialogRequest> fileRequests;
  std::string chosenFile;
  // Used in tests that pass it to SetCaptureBackend; the tone test leaves the real input in place.
  FakeCapture fake;

 private:
  ui::MessageBoxHook previousBoxes_;
  ui::FileDialogHook previousFiles_;
};

// ---------------------------------------------------------------- through the browser

TEST_F(AudioEditorTest, APictureWithoutAudioRecordsAToneThatStaysBesideIt) {
  MakeImage("x.jpg");
  // The tone lies next to the test folder, not in it, so the browser still lists one item, as
  // Open(1) expects.
  const fs::path tone = root.parent_path() / (root.filename().string() + "-tone.wav");
  Shell("sox -n -r 44100 -c 1 -b 16 '" + tone.string() + "' synth 10 sine 440 vol 0.8");
  Open(1);
  Select({"x.jpg"});
  EXPECT_EQ(FindPage<CPropsAudioDlg>()->isVisible(), false);
  // Taken before the editor opens, to tell its working files from those already there.
  const std::set<fs::path> before = TemporaryFiles();

  picora::test::DialogScript script;
  std::string caption;
  WaveFormat chosen = ar::InputFormat(13);  // 44100 Hz, 16-bit mono
  // Runs while RunCommand below is still in the modal dialog. It captures by reference, which is
  // fine as the locals live until that call returns.
  script.Then([&](QWidget* w) {
    auto* editor = dynamic_cast<D*>(w);
    ASSERT_NE(editor, nullptr);
    caption = editor->windowTitle().toStdString();
    for (UINT id :
         {D::kPlayId, D::kStopId, D::kAppendId, D::kInsertId, D::kPositionId, D::kSaveAsId})
      EXPECT_FALSE(Enabled(editor, id)) << id;
    // With no sound there is nothing to append to or insert into, so Replace is the mode selected
    // at the start.
    EXPECT_EQ(editor->IsDlgButtonChecked(D::kReplaceId), 1);
    EXPECT_FALSE(Enabled(editor, D::kTrimId));
    auto* devices = editor->GetDlgItem<ui::ComboBox>(D::kDeviceBoxId);
    EXPECT_GE(devices->GetCount(), 1);
    auto* formats = editor->GetDlgItem<ui::ComboBox>(D::kFormatBoxId);
    EXPECT_EQ(formats->GetLBText(0), "8000 Hz, 8-bit Mono");
    ChooseFormat(editor, chosen);
    EXPECT_EQ(editor->GetCaptureFormat().samplesPerSec, 44100u);
    // The tone plays into the null sink; its monitor feeds the default input.
    const std::string server = "--server='" + SharedSoundServer().Server() + "' ";
    // Raw 16-bit mono at 44100, the same as the chosen format. The feeder is started before the
    // player so that the pipe is being filled when the tone begins.
    const pid_t feeder = Spawn("exec parec " + server + "-d " + PrivateSoundServer::kSink +
                               ".monitor --raw --format=s16le --rate=44100 --channels=1 "
                               "--latency-msec=20 > '" +
                               SharedSoundServer().Fifo() + "'");
    const pid_t player = Spawn("exec paplay " + server + "-d " + PrivateSoundServer::kSink + " '" +
                               tone.string() + "'");
    // Gives both processes half a second to connect before the recording starts. The tone lasts 10
    // seconds, so it is still playing then.
    QTest::qWait(500);
    Click(editor, D::kRecordId);
    EXPECT_TRUE(editor->IsRecording());
    // The format must not change under a running capture, so its box is locked until the recording
    // stops.
    EXPECT_FALSE(Enabled(editor, D::kFormatBoxId));
    EXPECT_TRUE(Enabled(editor, D::kSaveAsId));
    // The working file is the editor's own, in the private temporary folder.
    EXPECT_EQ(fs::path(editor->GetWorkingPath()).parent_path().string() + "/",
              platform::GetTempPath());
    // A second of sound (the input may take a moment to start delivering).
    EXPECT_TRUE(PumpUntil([&] { return editor->GetRecordedBytes() >= 88200; }, 60000));
    // Reached once 88200 bytes are in: 44100 samples of 2 bytes, one second.
    Click(editor, D::kRecordId);
    // Signals each process and then waits for it, so that no zombie and no running player is left
    // for the next test.
    for (pid_t pid : {player, feeder}) {
      ::kill(pid, SIGTERM);
      int status = 0;
      ::waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(editor->IsChanged());
    EXPECT_GT(editor->GetSoundSize(), 44100u);
    EXPECT_TRUE(Enabled(editor, D::kPlayId));
    EXPECT_TRUE(Enabled(editor, D::kPositionId));
    // OK asks before it replaces the annotation. The answer must be queued before the click, as
    // the box is answered inside it.
    answers = {ui::IDYES};
    Click(editor, ui::IDOK);
  });
  ASSERT_TRUE(RunCommand(IMAGEAUDIO_EDIT));
  // A step still left would mean that no dialog came up. The first box is printed because it
  // usually tells why.
  EXPECT_EQ(script.Left(), 0u) << (boxes.empty() ? "" : boxes.front());
  EXPECT_EQ(caption, "編輯音效 - x.jpg");
  EXPECT_TRUE(Shown(1276));

  const fs::path sibling = root / "x.wav";
  ASSERT_TRUE(fs::exists(sibling));
  // Rate, depth and channels are read by soxi, not by our own reader, so an error shared by our
  // writer and reader would not pass unseen.
  EXPECT_EQ(Output("soxi -r '" + sibling.string() + "'"), "44100");
  EXPECT_EQ(Output("soxi -b '" + sibling.string() + "'"), "16");
  EXPECT_EQ(Output("soxi -c '" + sibling.string() + "'"), "1");
  const std::vector<std::int16_t> samples = AsSamples(ReadWave(sibling).bytes);
  // At least the second of sound that was waited for while recording, now counted in samples.
  ASSERT_GE(samples.size(), 44100u);
  // The tone has to be 100 times (20 dB) stronger than its neighbours and than its half and
  // double, 220 and 880. Noise or silence would give no such difference.
  const double at440 = Power(samples, 440, 44100);
  for (double other : {220.0, 330.0, 550.0, 880.0, 1000.0})
    EXPECT_GT(at440, 100 * Power(samples, other, 44100)) << other;
  // The editor's working files are gone.
  for (const fs::path& path : TemporaryFiles()) EXPECT_TRUE(before.count(path)) << path;
  fs::remove(tone);

  // The picture now has its annotation: the pane shows the annotation page.
  Select({"x.jpg"});
  EXPECT_TRUE(PumpUntil([&] { return FindPage<CPropsAudioDlg>()->isVisible(); }, 60000));
}

TEST_F(AudioEditorTest, AFourBitAnnotationIsEditedAsSixteenBitsAndGoesBackToFourBits) {
  ar::SetCaptureBackend(&fake);
  MakeImage("x.jpg");
  const fs::path sibling = root / "x.wav";
  Shell("sox -n -r 8000 -c 1 -e ima-adpcm '" + sibling.string() + "' synth 2 sine 300");
  // Two items are expected in the folder: the picture and its sound.
  Open(2);
  Select({"x.jpg"});

  picora::test::DialogScript script;
  DWORD edited = 0;
  script.Then([&](QWidget* w) {
    auto* editor = dynamic_cast<D*>(w);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->IsFromFourBit());
    ASSERT_NE(editor->GetSoundFormat(), nullptr);
    EXPECT_EQ(editor->GetSoundFormat()->bitsPerSample, 16);
    EXPECT_EQ(editor->GetSoundFormat()->formatTag, 1);
    // Keep the middle: markers at 10 and 40.
    Click(editor, D::kUseMarkersId);
    SetSlider(editor, D::kStartMarkerId, 10);
    SetSlider(editor, D::kEndMarkerId, 40);
    Click(editor, D::kTrimId);
    edited = editor->GetSoundSize();
    // Two questions follow OK in this case, and both are answered Yes; the second answer would
    // stay in the queue if only one were asked.
    answers = {ui::IDYES, ui::IDYES};
    Click(editor, ui::IDOK);
  });
  ASSERT_TRUE(RunCommand(IMAGEAUDIO_EDIT));
  EXPECT_TRUE(Shown(1285));
  // 4-bit IMA ADPCM that libsndfile and our decoder both read, of the trimmed length.
  SF_INFO info{};
  // sf_open fills in info, which stays valid after the file is closed. An independent library has
  // to accept the file, not just our decoder.
  SNDFILE* file = sf_open(sibling.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  sf_close(file);
  EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_IMA_ADPCM);
  // edited counts bytes of 16-bit mono, so half of it is the number of frames. ADPCM is stored in
  // whole blocks, which is why the length may differ by up to 1100 frames.
  EXPECT_NEAR(double(info.frames), edited / 2.0, 1100);
  const fs::path back = root.parent_path() / (root.filename().string() + "-back.wav");
  EXPECT_EQ(WaveAdpcmConverter::ConvertToPcm(sibling.string(), back.string()), 0);
  // The same tolerance in bytes: 1100 frames of 2 bytes are 2200.
  EXPECT_NEAR(double(ReadWave(back).bytes.size()), double(edited), 2200);
  fs::remove(back);
}

TEST_F(AudioEditorTest, AFailedFourBitConversionKeepsTheEditAsSixteenBitsAndSaysSo) {
  ar::SetCaptureBackend(&fake);
  MakeImage("x.jpg");
  const fs::path sibling = root / "x.wav";
  Shell("sox -n -r 8000 -c 1 -e ima-adpcm '" + sibling.string() + "' synth 2 sine 300");
  const Bytes old = ReadAll(sibling);
  // Stands in for the converter until TearDown clears it. It leaves a 4-byte file behind on
  // purpose, to show that a destination which exists is not taken for a success.
  ar::SetFourBitConverter([](const std::string&, const std::string& destination) {
    // Half a file and a failure, as a converter that ran out of room would leave it.
    std::ofstream(destination, std::ios::binary) << "RIFF";
    return -1;
  });
  Open(2);
  Select({"x.jpg"});
  picora::test::DialogScript script;
  Bytes edited;
  script.Then([&](QWidget* w) {
    auto* editor = dynamic_cast<D*>(w);
    ASSERT_NE(editor, nullptr);
    Click(editor, D::kUseMarkersId);
    SetSlider(editor, D::kStartMarkerId, 0);
    SetSlider(editor, D::kEndMarkerId, 25);
    Click(editor, D::kTrimId);
    // Copied while the editor is open, because OK closes it, and compared below with what reached
    // the sibling.
    edited = editor->GetSoundBytes();
    answers = {ui::IDYES, ui::IDYES};
    Click(editor, ui::IDOK);
  });
  ASSERT_TRUE(RunCommand(IMAGEAUDIO_EDIT));
  EXPECT_TRUE(Shown(27800));
  // Not the stale annotation and not the converter's remains: the edit, in 16 bits.
  const Wave now = ReadWave(sibling);
  // Three outcomes are told apart: the old file unchanged, the converter's 4 bytes, and the edit
  // itself, which has to match byte for byte.
  EXPECT_NE(ReadAll(sibling), old);
  EXPECT_EQ(now.format.formatTag, 1);
  EXPECT_EQ(now.format.bitsPerSample, 16);
  EXPECT_EQ(now.bytes, edited);
}

TEST_F(AudioEditorTest, CancelAfterRecordingLeavesTheAnnotationAsItWas) {
  ar::SetCaptureBackend(&fake);
  fake.recording = Bytes(4000, 0x40);
  MakeImage("x.jpg");
  const fs::path sibling = root / "x.wav";
  Shell("sox -n -r 8000 -c 1 -b 8 '" + sibling.string() + "' synth 1 sine 300");
  const Bytes old = ReadAll(sibling);
  Open(2);
  Select({"x.jpg"});
  const std::set<fs::path> before = TemporaryFiles();
  picora::test::DialogScript script;
  script.Then([&](QWidget* w) {
    auto* editor = dynamic_cast<D*>(w);
    ASSERT_NE(editor, nullptr);
    Click(editor, D::kAppendId);
    Record(editor);
    // One second at 8000 Hz and 8 bits is 8000 bytes, plus the 4000 of the fake. This proves that
    // the recording had joined the sound before Cancel threw it away.
    EXPECT_EQ(editor->GetSoundSize(), 8000u + 4000u);
    Click(editor, ui::IDCANCEL);
  });
  ASSERT_TRUE(RunCommand(IMAGEAUDIO_EDIT));
  EXPECT_EQ(ReadAll(sibling), old);
  for (const fs::path& path : TemporaryFiles()) EXPECT_TRUE(before.count(path)) << path;
}

TEST_F(AudioEditorTest, AFullDiskDuringOkLeavesTheOldAnnotationWhole) {
  ar::SetCaptureBackend(&fake);
  // 8000 + 40000 bytes make the sound larger than the 20000 byte limit set below, while the old
  // annotation stays well under it.
  fake.recording = Bytes(40000, 0x40);
  MakeImage("x.jpg");
  const fs::path sibling = root / "x.wav";
  Shell("sox -n -r 8000 -c 1 -b 8 '" + sibling.string() + "' synth 1 sine 300");
  const Bytes old = ReadAll(sibling);
  Open(2);
  Select({"x.jpg"});
  picora::test::DialogScript script;
  script.Then([&](QWidget* w) {
    auto* editor = dynamic_cast<D*>(w);
    ASSERT_NE(editor, nullptr);
    Click(editor, D::kAppendId);
    // Done before the limit is set, so the working file can still grow to its full length and it
    // is the writing during OK that fails.
    Record(editor);
    // Files of the process may not grow past 20000 bytes while OK writes: the disk is full.
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG; by default the signal would
    // end the whole test process.
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit full = previous;
    // Lowers the soft limit alone. The hard limit stays, so the process may raise the soft one
    // again after OK.
    full.rlim_cur = 20000;
    ::setrlimit(RLIMIT_FSIZE, &full);
    answers = {ui::IDYES};
    Click(editor, ui::IDOK);
    ::setrlimit(RLIMIT_FSIZE, &previous);
  });
  ASSERT_TRUE(RunCommand(IMAGEAUDIO_EDIT));
  EXPECT_TRUE(Shown(1274));
  EXPECT_EQ(ReadAll(sibling), old);
  // No half-written neighbour is left beside it.
  std::size_t files = 0;
  // is_regular_file adds 1 or 0. Two files are right: the picture and the old annotation.
  for (const auto& entry : fs::directory_iterator(root)) files += entry.is_regular_file();
  EXPECT_EQ(files, 2u);
}

TEST_F(AudioEditorTest, TheEditCommandIsOfferedForAPictureOnlyWithTheEditorThere) {
  MakeImage("x.jpg");
  Open(1);
  Select({"x.jpg"});
  browser->GetFileListController()->GetList()->setFocus();
  // Asks for the command's state as a menu would, starting from the focused widget; the list must
  // therefore have the focus before this is called.
  const auto enabled = [] {
    ui::CmdUI state(IMAGEAUDIO_EDIT);
    state.DoUpdate(QApplication::focusWidget());
    return state.IsEnabled();
  };
  EXPECT_TRUE(enabled());
  AudioAnnotationEditor* editor = AudioAnnotationEditorSlot();
  // The slot is returned by reference, so this takes the editor away for the whole process. It is
  // put back at the end for the tests that follow.
  AudioAnnotationEditorSlot() = nullptr;
  EXPECT_FALSE(enabled());
  AudioAnnotationEditorSlot() = editor;
}

// ---------------------------------------------------------------- embedding

class AudioEmbeddingTest : public AudioEditorTest {
 protected:
  // This hides the base class's static function of the same name, and GoogleTest calls just this
  // one. The base has to be called first, since the plug-in manager is used right after it.
  static void SetUpTestSuite() {
    AudioEditorTest::SetUpTestSuite();
    auto& manager = picora::test::BundledPlugInsSuite::manager;
    // One library file is registered twice, as decoder and as encoder: the tests both read the
    // picture's sound and write it back.
    ASSERT_TRUE(manager->RegisterPlugInFile(plugins::kDecoder, PICORA_PROPERTIES_AUDIO_PICTURES));
    ASSERT_TRUE(manager->RegisterPlugInFile(plugins::kEncoder, PICORA_PROPERTIES_AUDIO_PICTURES));
  }
  void TearDown() override {
    ::unsetenv("PICORA_TEST_EMBED_FAIL");
    AudioEditorTest::TearDown();
  }
  // A 32 x 24 picture that carries two seconds of 8-bit silence.
  fs::path MakeSoundPicture() {
    const fs::path picture = root / "x.gau";
    // The sizes are written as char so that each takes one raw byte; as int they would come out as
    // the digits "32" and "24".
    std::ofstream(picture, std::ios::binary) << "AUD1" << char(32) << char(24);
    return picture;
  }
  // Opens the editor on the picture, keeps the first half of its sound and answers Yes.
  Bytes EditAndApply() {
    Bytes edited;
    picora::test::DialogScript script;
    script.Then([&](QWidget* w) {
      auto* editor = dynamic_cast<D*>(w);
      ASSERT_NE(editor, nullptr);
      // Two seconds at 8000 bytes a second.
      EXPECT_EQ(editor->GetSoundSize(), 16000u);  // the embedded sound
      Click(editor, D::kUseMarkersId);
      SetSlider(editor, D::kStartMarkerId, 0);
      // A step is (16000 + 1) / 50 = 320 bytes, so position 25 is byte 8000, exactly half of the
      // sound.
      SetSlider(editor, D::kEndMarkerId, 25);
      Click(editor, D::kTrimId);
      edited = editor->GetSoundBytes();
      answers = {ui::IDYES};
      Click(editor, ui::IDOK);
    });
    EXPECT_TRUE(RunCommand(IMAGEAUDIO_EDIT));
    EXPECT_EQ(script.Left(), 0u);
    return edited;
  }
};

TEST_F(AudioEmbeddingTest, TheEditIsEmbeddedAndTheSiblingDeleted) {
  ar::SetCaptureBackend(&fake);
  const fs::path picture = MakeSoundPicture();
  const Bytes before = ReadAll(picture);
  Open(1);
  Select({"x.gau"});
  const Bytes edited = EditAndApply();
  ASSERT_EQ(edited.size(), 8000u);
  EXPECT_FALSE(fs::exists(root / "x.wav"));
  const Bytes after = ReadAll(picture);
  // More than the old picture, the 4-byte tag and the samples together, so the sound went in with
  // further bytes around it. The tag follows directly on the old content, which shows that the
  // embedding appended.
  ASSERT_GT(after.size(), before.size() + 4 + edited.size());
  EXPECT_EQ(
      std::string(after.begin() + long(before.size()), after.begin() + long(before.size()) + 4),
      "EMBD");
  EXPECT_FALSE(Shown(1289));
}

TEST_F(AudioEmbeddingTest, AFailedEmbedSaysSoAndKeepsTheSibling) {
  ar::SetCaptureBackend(&fake);
  const fs::path picture = MakeSoundPicture();
  const Bytes before = ReadAll(picture);
  ::setenv("PICORA_TEST_EMBED_FAIL", "1", 1);
  Open(1);
  Select({"x.gau"});
  const Bytes edited = EditAndApply();
  // After a failed embed the sound exists in the sibling alone, so that file must stay, with the
  // edited samples in it and the picture untouched.
  EXPECT_TRUE(Shown(1289));
  EXPECT_EQ(ReadAll(picture), before);
  ASSERT_TRUE(fs::exists(root / "x.wav"));
  EXPECT_EQ(ReadWave(root / "x.wav").bytes, edited);
}

// ---------------------------------------------------------------- combining, on files

struct CombineCase {
  const char* name;
  UINT mode;
  WORD bits;
  Bytes sound, recording;
  // When false the markers box is not clicked and the two positions below are left unused.
  bool markers;
  int startMarker, endMarker;
  Bytes expected;
};

// Bytes counting up from `from`, wrapping at 256. Neighbouring bytes differ, so a range cut or
// joined one byte off shows up in a comparison.
Bytes Range(int from, int count, int stride = 1) {
  Bytes out;
  for (int i = 0; i < count; ++i) out.push_back(BYTE((from + i * stride) & 0xFF));
  return out;
}
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(AudioEditorTest, RecordingsJoinTheSoundByEveryMode) {
  ar::SetCaptureBackend(&fake);
  const Bytes sound8 = Range(0, 1000);  // step (1000 + 1) / 50 = 20
  const Bytes rec8 = Bytes(200, 0xF0);
  std::vector<CombineCase> cases;
  // Start marker 5 times the step of 20 is byte 100, where the recording must go in. The end
  // marker plays no part in an insert.
  cases.push_back({"insert at the start marker", D::kInsertId, 8, sound8, rec8, true, 5, 49,
                   Join({Bytes(sound8.begin(), sound8.begin() + 100), rec8,
                         Bytes(sound8.begin() + 100, sound8.end())})});
  cases.push_back({"insert without markers", D::kInsertId, 8, sound8, rec8, false, 5, 49,
                   Join({rec8, sound8})});
  cases.push_back({"append", D::kAppendId, 8, sound8, rec8, false, 0, 49, Join({sound8, rec8})});
  // Each side is halved before adding, as integers: for byte 3 that is 240 / 2 + 3 / 2 = 120 + 1 =
  // 121. The sum cannot overflow a byte. Beyond the recording's 200 bytes the sound is unchanged.
  Bytes averaged = sound8;
  for (int i = 0; i < 200; ++i)
    averaged[std::size_t(i)] = BYTE(0xF0 / 2 + sound8[std::size_t(i)] / 2);
  cases.push_back({"8-bit mix averages", D::kMixId, 8, sound8, rec8, false, 0, 49, averaged});
  Bytes overwritten = sound8;
  // Again from byte 100, for the 200 bytes of the recording; the length of the sound does not
  // change.
  std::fill(overwritten.begin() + 100, overwritten.begin() + 300, 0xF0);
  cases.push_back({"overwrite copies from the start marker", D::kOverwriteId, 8, sound8, rec8, true,
                   5, 49, overwritten});
  // 30000 + 10000 is 40000 and must stop at 32767, and the negative pair at -32768; 100 + 50 gives
  // 150. Samples 5 to 8 have no counterpart in the recording and stay as they are.
  const Bytes sound16 = Samples16({30000, -30000, 100, -100, 5, 6, 7, 8});
  const Bytes rec16 = Samples16({10000, -10000, 50, -50});
  cases.push_back({"16-bit mix adds and clamps", D::kMixId, 16, sound16, rec16, false, 0, 49,
                   Samples16({32767, -32768, 150, -150, 5, 6, 7, 8})});
  cases.push_back({"16-bit overwrite", D::kOverwriteId, 16, sound16, rec16, false, 0, 49,
                   Samples16({10000, -10000, 50, -50, 5, 6, 7, 8})});

  for (const CombineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const WaveFormat format = WaveFormat::Pcm(1, 8000, c.bits);
    const fs::path original = root / "original.wav";
    WriteWave(original, format, c.sound);
    fake.recording = c.recording;
    // Cleared for each case, so that the count of one below belongs to this editor alone.
    fake.started.clear();
    Bytes result;
    RunEditor(original, [&](D* editor) {
      Click(editor, c.mode);
      if (c.markers) {
        Click(editor, D::kUseMarkersId);
        SetSlider(editor, D::kStartMarkerId, c.startMarker);
        SetSlider(editor, D::kEndMarkerId, c.endMarker);
      }
      Record(editor);
      result = editor->GetSoundBytes();
      // After an insert the start marker stands at the insertion point.
      if (c.mode == D::kInsertId && c.markers) {
        // The sound now has 1200 bytes and a step of (1200 + 1) / 50 = 24, so byte 100 lies at
        // position 4 and no longer at 5. Hence the position is worked out with the current step.
        EXPECT_EQ(editor->GetDlgItem<CMyMacSliderCtrl>(D::kStartMarkerId)->GetPos(),
                  ar::PositionOf(100, editor->GetStep()));
      }
      Click(editor, ui::IDCANCEL);
    });
    ASSERT_EQ(fake.started.size(), 1u);
    EXPECT_EQ(fake.started[0].bitsPerSample, c.bits) << "the capture takes the sound's format";
    EXPECT_EQ(result, c.expected);
  }
}

TEST_F(AudioEditorTest, RecordingsOfAnotherDepthRateOrLayoutAreNeverCombined) {
  ar::SetCaptureBackend(&fake);
  // Would change the sound if any capture did start, so the unchanged bytes below mean something.
  fake.recording = Bytes(400, 0xF0);
  const fs::path original = root / "original.wav";
  struct Case {
    const char* name;
    WaveFormat sound, capture;
    UINT message;
    int answer;
  };
  const Case cases[] = {
      {"8-bit sound, 16-bit capture", WaveFormat::Pcm(1, 8000, 8), WaveFormat::Pcm(1, 8000, 16),
       1280, ui::IDOK},
      {"16-bit sound, 8-bit capture", WaveFormat::Pcm(1, 8000, 16), WaveFormat::Pcm(1, 8000, 8),
       1279, ui::IDOK},
      {"22050 into 44100, answered No", WaveFormat::Pcm(1, 44100, 16),
       WaveFormat::Pcm(1, 22050, 16), 1281, ui::IDNO},
      {"mono into stereo, answered Yes", WaveFormat::Pcm(2, 11025, 8), WaveFormat::Pcm(1, 11025, 8),
       1281, ui::IDYES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 2000 bytes are whole frames in all the formats above, whether a frame has one byte or two.
    const Bytes bytes = Range(7, 2000);
    WriteWave(original, c.sound, bytes);
    // Shown searches all boxes kept so far, so those of the case before must go.
    boxes.clear();
    fake.started.clear();
    RunEditor(original, [&](D* editor) {
      Click(editor, D::kMixId);
      ChooseFormat(editor, c.capture);
      answers = {c.answer};
      Click(editor, D::kRecordId);
      EXPECT_FALSE(editor->IsRecording());
      // The record button works as a check button and was pressed by the click; after a refusal it
      // has to come up again.
      EXPECT_EQ(editor->IsDlgButtonChecked(D::kRecordId), 0);
      EXPECT_EQ(editor->GetSoundBytes(), bytes);
      EXPECT_FALSE(editor->IsChanged());
      // Yes picks the sound's own format for the next try.
      if (c.answer == ui::IDYES) {
        EXPECT_EQ(editor->GetCaptureFormat().channels, c.sound.channels);
      }
      Click(editor, ui::IDCANCEL);
    });
    EXPECT_TRUE(fake.started.empty());
    EXPECT_TRUE(Shown(c.message));
  }
}

TEST_F(AudioEditorTest, TrimAndCutKeepOrRemoveTheMarkedRangeAndEqualMarkersKeepTheSound) {
  ar::SetCaptureBackend(&fake);
  const fs::path original = root / "original.wav";
  const Bytes bytes = Range(0, 10000, 3);  // step 200
  WriteWave(original, WaveFormat::Pcm(1, 8000, 8), bytes);
  struct Case {
    const char* name;
    UINT button;
    int start, end;
    UINT message;
    Bytes expected;
  };
  // With a step of 200, positions 10 and 20 are bytes 2000 and 4000. A message of 0 means that the
  // edit is carried out; the other cases are refused and keep the sound. Positions 0 and 49 count
  // as the whole sound, although 49 x 200 is just 9800.
  const Case cases[] = {
      {"trim keeps the middle", D::kTrimId, 10, 20, 0,
       Bytes(bytes.begin() + 2000, bytes.begin() + 4000)},
      {"cut removes the middle", D::kCutId, 10, 20, 0,
       Join(
           {Bytes(bytes.begin(), bytes.begin() + 2000), Bytes(bytes.begin() + 4000, bytes.end())})},
      {"trim with equal markers", D::kTrimId, 12, 12, 1291, bytes},
      {"cut with equal markers", D::kCutId, 12, 12, 1293, bytes},
      {"cut of the whole sound", D::kCutId, 0, 49, 1294, bytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    Bytes result;
    RunEditor(original, [&](D* editor) {
      Click(editor, D::kUseMarkersId);
      EXPECT_TRUE(Enabled(editor, D::kTrimId));
      SetSlider(editor, D::kStartMarkerId, c.start);
      SetSlider(editor, D::kEndMarkerId, c.end);
      Click(editor, c.button);
      result = editor->GetSoundBytes();
      // A refused edit must not mark the sound as changed.
      EXPECT_EQ(editor->IsChanged(), c.message == 0);
      Click(editor, ui::IDCANCEL);
    });
    EXPECT_EQ(result, c.expected);
    if (c.message) {
      EXPECT_TRUE(Shown(c.message));
    }
    EXPECT_EQ(ReadWave(original).bytes, bytes) << "the original is never written";
  }
}

TEST_F(AudioEditorTest, SaveAsKeepsTheChosenFileAndTheWorkingFilesGo) {
  ar::SetCaptureBackend(&fake);
  const fs::path original = root / "original.wav";
  const Bytes bytes = Range(0, 3000);
  WriteWave(original, WaveFormat::Pcm(1, 8000, 8), bytes);
  const std::set<fs::path> before = TemporaryFiles();
  // The path that the file dialog hook will return when Save As asks for one.
  chosenFile = (root / "kept.wav").string();
  RunEditor(original, [&](D* editor) {
    Click(editor, D::kSaveAsId);
    // After Save As the editor goes on working in the chosen file. That is why Cancel needs to
    // tell it from the temporary files it removes.
    EXPECT_EQ(editor->GetWorkingPath(), chosenFile);
    Click(editor, ui::IDCANCEL);
  });
  ASSERT_FALSE(fileRequests.empty());
  EXPECT_FALSE(fileRequests.back().open);
  EXPECT_EQ(fileRequests.back().title, resources::LoadString(1270));
  EXPECT_EQ(ReadWave(chosenFile).bytes, bytes);
  for (const fs::path& path : TemporaryFiles()) EXPECT_TRUE(before.count(path)) << path;
}

TEST_F(AudioEditorTest, BrowseLoadsAPrivateCopyAndNeverTouchesTheChosenFile) {
  ar::SetCaptureBackend(&fake);
  const fs::path other = root / "other.wav";
  const Bytes bytes = Range(0, 3000);
  WriteWave(other, WaveFormat::Pcm(1, 8000, 8), bytes);
  // A file of the chosen name already in the temporary folder is someone else's.
  const fs::path stranger = fs::path(platform::GetTempPath()) / "other.wav";
  std::ofstream(stranger) << "not ours";
  chosenFile = other.string();
  // No sound to begin with, so the bytes seen after Browse can have come from the chosen file
  // alone.
  RunEditor({}, [&](D* editor) {
    Click(editor, D::kBrowseId);
    EXPECT_EQ(editor->GetSoundBytes(), bytes);
    EXPECT_NE(editor->GetWorkingPath(), other.string());
    EXPECT_NE(fs::path(editor->GetWorkingPath()), stranger);
    EXPECT_TRUE(Enabled(editor, D::kPlayId));
    EXPECT_TRUE(Enabled(editor, D::kSaveAsId));
    Click(editor, ui::IDCANCEL);
  });
  ASSERT_FALSE(fileRequests.empty());
  EXPECT_TRUE(fileRequests.back().open);
  // The last folder a sound came from, never the private temporary folder of the copies.
  EXPECT_FALSE(fileRequests.back().initialFolder.empty());
  // The slash is added because GetTempPath ends in one and the folder of the request does not.
  EXPECT_NE(fileRequests.back().initialFolder + "/", platform::GetTempPath());
  std::ifstream in(stranger);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not ours");
  // It lies in the temporary folder, outside the test's own, and must be removed by hand.
  fs::remove(stranger);
  EXPECT_EQ(ReadWave(other).bytes, bytes);
}

TEST(AudioPositions, StepsPositionsAndTheTimeDisplay) {
  EXPECT_EQ(ar::StepOf(48), 0u);  // fewer than 49 bytes: every position is 0
  EXPECT_EQ(ar::PositionOf(40, 0), 0);
  // The step is (size + 1) / 50 in whole numbers: 50 / 50 is 1 here, while 48 bytes give 49 / 50 =
  // 0.
  EXPECT_EQ(ar::StepOf(49), 1u);
  EXPECT_EQ(ar::StepOf(1000), 20u);
  // 999 / 20 is 49.95 and is cut off, so the last byte lies at position 49, the end of the slider.
  EXPECT_EQ(ar::PositionOf(999, 20), 49);
  EXPECT_EQ(ar::FormatText(ar::InputFormat(0)), "8000 Hz, 8-bit Mono");
  EXPECT_EQ(ar::FormatText(ar::InputFormat(15)), "44100 Hz, 16-bit Stereo");
  EXPECT_EQ(ar::FormatText(ar::InputFormat(6)), "11025 Hz, 8-bit Stereo");
  EXPECT_EQ(ar::NotifySize(ar::InputFormat(0)), 1024u);    // 8191 bytes a second or fewer
  EXPECT_EQ(ar::NotifySize(ar::InputFormat(15)), 22048u);  // 176400 / 8 in whole frames
  std::string text;
  // Position 8000 * 61 + 1600 at 8000 a second is 61.2 seconds, of 75 in all. False means that the
  // end has not been reached.
  EXPECT_FALSE(ar::TimeText(8000 * 75, 8000, 8000 * 61 + 1600, &text));
  EXPECT_EQ(text, "01:01.2 / 01:15.0");
  // 7500 of 8000 is 0.9375 seconds, 0.0625 before the end. The call then returns true and shows
  // the full length as the position.
  EXPECT_TRUE(ar::TimeText(8000, 8000, 7500, &text));  // within a tenth of the end
  EXPECT_EQ(text, "00:01.0 / 00:01.0");
  // Cut off and not rounded: rounding would give ten tenths, which have no place in the one digit.
  EXPECT_EQ(ar::ClockText(0.99), "00:00.9");  // tenths stop at 9
  EXPECT_EQ(ar::ClockText(0.96), "00:00.9");
}

}  // namespace
}  // namespace properties_test
