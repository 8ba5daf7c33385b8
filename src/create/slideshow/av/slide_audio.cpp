/*
 * Measures sound files and converts them to WMA through FFmpeg. ExportSlideAudio is the whole
 * path: it takes the source's duration, lays the clip on a one-track timeline, adds a fade when
 * the sound is cut short, and renders. RenderToWma works in chunks of frames: AudioReader decodes
 * and resamples each source, the track's volume effects are applied, the tracks are summed, and
 * WmaWriter encodes the result. A timeline needs CreateAudioGroup and AddTrack before it takes
 * sources or effects, and the effects act on their own track alone.
 */
#include "create/slideshow/slide_audio.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <mutex>

#include "foundation/util/format_helpers.h"
#include "platform/trace.h"

namespace create {

namespace {

// Frames rendered per step (about 0.2 s at 22,050 Hz); the progress is told after each.
constexpr int kChunkFrames = 4096;
// Progress is told in units of 100 ns: 1.5 s is 15,000,000.
constexpr double kHundredNs = 1e7;

// FFmpeg names files by URL: the file protocol alone, so that neither a name nor a playlist
// inside a "sound" file makes it reach anything but local files.
std::string FileUrl(const std::string& path) {
  return "file:" + path;
}

// FFmpeg's own messages (a damaged frame skipped, a guessed format) go to the program's trace,
// not to the user's terminal.
void TraceFfmpeg(void* /*object*/, int level, const char* format, va_list args) {
  // FFmpeg's levels grow as messages matter less, so anything above the warning level is dropped.
  if (level > AV_LOG_WARNING || !platform::TraceEnabled()) return;
  char line[1024];
  int prefix = 1;
  av_log_format_line(nullptr, level, format, args, line, sizeof line, &prefix);
  platform::DebugTrace("FFmpeg: %s", line);
}

void RouteFfmpegMessages() {
  // The callback belongs to the whole process, so it is installed once however many files are
  // opened.
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_callback(&TraceFfmpeg); });
}

// The caller owns the dictionary. FFmpeg's open calls replace it with the options they did not
// use, so it must be freed after the call, whether that succeeded or not.
AVDictionary* LocalFilesOnly() {
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  return options;
}

// One sound file decoded, resampled to the profile's rate and channels as interleaved floats.
class AudioReader {
 public:
  AudioReader() = default;
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;
  // All pointers start as null and FFmpeg's free functions accept null, so this also cleans up
  // after a Probe or Open that stopped halfway.
  ~AudioReader() {
    swr_free(&resampler_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&decoder_);
    avformat_close_input(&format_);
  }

  // Only the container and its audio stream: enough for the duration.
  bool Probe(const std::string& path) {
    RouteFfmpegMessages();
    AVDictionary* options = LocalFilesOnly();
    const int opened = avformat_open_input(&format_, FileUrl(path).c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) return false;
    if (avformat_find_stream_info(format_, nullptr) < 0) return false;
    const AVCodec* codec = nullptr;
    // FFmpeg picks the audio stream and a decoder for it, so a video file with a sound track works
    // too.
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream_ < 0 || !codec) return false;
    decoder_ = avcodec_alloc_context3(codec);
    if (!decoder_ ||
        avcodec_parameters_to_context(decoder_, format_->streams[stream_]->codecpar) < 0 ||
        avcodec_open2(decoder_, codec, nullptr) < 0)
      return false;
    return true;
  }

  // Read needs this to have succeeded; after Probe alone there is no resampler yet.
  bool Open(const std::string& path, int rate, int channels) {
    if (!Probe(path)) return false;
    channels_ = channels;
    AVChannelLayout in{};
    // Some files tell how many channels they have but not which. The resampler needs a layout, so
    // the usual one for that count is taken, stereo for two.
    if (decoder_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || decoder_->ch_layout.nb_channels < 1)
      av_channel_layout_default(&in, std::max(1, decoder_->ch_layout.nb_channels));
    else if (av_channel_layout_copy(&in, &decoder_->ch_layout) < 0)
      return false;
    AVChannelLayout out{};
    av_channel_layout_default(&out, channels);
    // The layouts are copied into the resampler, so both can be released before the result is
    // checked.
    const int made = swr_alloc_set_opts2(&resampler_, &out, AV_SAMPLE_FMT_FLT, rate, &in,
                                         decoder_->sample_fmt, decoder_->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (made < 0 || swr_init(resampler_) < 0) return false;
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    return packet_ && frame_;
  }

  // The length from the container, else from the stream, else by decoding it all.
  bool DurationMs(DWORD& ms) {
    // The container counts in microseconds. A stream length of 220,500 ticks of 1/44,100 s becomes
    // 5,000,000, which is 5000 ms; fractions of a millisecond are dropped.
    std::int64_t micro = format_->duration;
    if (micro == AV_NOPTS_VALUE || micro < 0) {
      const AVStream* stream = format_->streams[stream_];
      if (stream->duration != AV_NOPTS_VALUE && stream->duration >= 0)
        micro = av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000000});
    }
    // Counting reads the file to its end, so this reader has no sound left to give afterwards.
    if (micro == AV_NOPTS_VALUE || micro < 0) return CountDuration(ms);
    ms = DWORD(std::min<std::int64_t>(micro / 1000, std::numeric_limits<DWORD>::max()));
    return true;
  }

  // Up to `frames` frames into `out`: the count, 0 at the end, -1 on a failure.
  int Read(float* out, int frames) {
    // A count below `frames` means the file has ended; RenderToWma relies on that.
    int done = 0;
    while (done < frames) {
      if (pendingAt_ < pending_.size()) {
        // Counted in floats, not frames. With 100 stereo frames wanted and 150 floats pending, 150
        // are taken and `done` grows by 75. Both sides are multiples of channels_, so a frame is
        // never split.
        const std::size_t take = std::min<std::size_t>(std::size_t(frames - done) * channels_,
                                                       pending_.size() - pendingAt_);
        std::copy_n(pending_.data() + pendingAt_, take, out + std::size_t(done) * channels_);
        pendingAt_ += take;
        done += int(take / std::size_t(channels_));
        continue;
      }
      if (finished_) break;
      if (!Refill()) return -1;
    }
    return done;
  }

 private:
  bool CountDuration(DWORD& ms) {
    std::int64_t samples = 0;
    bool ended = false;
    while (!ended) {
      // Probe makes neither packet nor frame, so both are made here when first needed.
      const int got = av_read_frame(format_, packet_ ? packet_ : (packet_ = av_packet_alloc()));
      // Any read error ends the count, not just the end of the file, and what was decoded until
      // then stands. The null packet makes the decoder hand out the frames it still holds.
      if (got < 0) {
        avcodec_send_packet(decoder_, nullptr);
        ended = true;
      } else {
        if (packet_->stream_index == stream_) avcodec_send_packet(decoder_, packet_);
        av_packet_unref(packet_);
      }
      if (!frame_) frame_ = av_frame_alloc();
      while (avcodec_receive_frame(decoder_, frame_) >= 0) {
        samples += frame_->nb_samples;
        av_frame_unref(frame_);
      }
    }
    if (decoder_->sample_rate <= 0) return false;
    // nb_samples counts per channel, so channels do not enter: 441,000 samples at 44,100 Hz give
    // 10,000 ms.
    ms = DWORD(std::min<std::int64_t>(samples * 1000 / decoder_->sample_rate,
                                      std::numeric_limits<DWORD>::max()));
    return true;
  }

  // The next frames of sound into `pending_`.
  bool Refill() {
    // May succeed and leave pending_ empty, when the resampler keeps a short frame to itself; Read
    // then simply calls again.
    pending_.clear();
    pendingAt_ = 0;
    for (;;) {
      // The decoder is asked first and fed only when it answers EAGAIN, because one packet can
      // hold several frames.
      const int received = avcodec_receive_frame(decoder_, frame_);
      if (received >= 0) {
        const bool ok = Convert(frame_);
        av_frame_unref(frame_);
        return ok;
      }
      if (received == AVERROR_EOF) {
        finished_ = true;
        return Convert(nullptr);  // what the resampler still holds
      }
      if (received != AVERROR(EAGAIN)) return false;
      const int read = av_read_frame(format_, packet_);
      if (read == AVERROR_EOF) {
        // The null packet starts draining: the next rounds receive the remaining frames and then
        // AVERROR_EOF, which ends the loop above.
        if (avcodec_send_packet(decoder_, nullptr) < 0) return false;
        continue;
      }
      if (read < 0) return false;
      if (packet_->stream_index == stream_) {
        const int sent = avcodec_send_packet(decoder_, packet_);
        // A damaged packet is skipped, as players do.
        if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR(EAGAIN)) {
          av_packet_unref(packet_);
          return false;
        }
      }
      av_packet_unref(packet_);
    }
  }

  bool Convert(const AVFrame* frame) {
    const int in = frame ? frame->nb_samples : 0;
    // An upper bound that includes samples held from earlier calls. The buffer is made that large
    // and cut to the real count after converting.
    const int room = swr_get_out_samples(resampler_, in);
    if (room < 0) return false;
    if (room == 0) return true;
    pending_.resize(std::size_t(room) * channels_);
    auto* target = reinterpret_cast<std::uint8_t*>(pending_.data());
    // Interleaved output has a single plane, hence one target pointer. A null input flushes the
    // resampler.
    const int got =
        swr_convert(resampler_, &target, room,
                    frame ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr, in);
    if (got < 0) return false;
    pending_.resize(std::size_t(got) * channels_);
    return true;
  }

  AVFormatContext* format_ = nullptr;
  AVCodecContext* decoder_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  int stream_ = -1;
  int channels_ = 2;
  std::vector<float> pending_;
  // An index into pending_ in floats, not frames.
  std::size_t pendingAt_ = 0;
  // Set once decoder and resampler are drained; Read still delivers pending_ before it reports the
  // end.
  bool finished_ = false;
};

// A WMA file being written: interleaved floats in, the encoder's frames out through the
// container. Every write is checked, the trailer's and the file's close included.
class WmaWriter {
 public:
  WmaWriter() = default;
  WmaWriter(const WmaWriter&) = delete;
  WmaWriter& operator=(const WmaWriter&) = delete;
  ~WmaWriter() { Close(); }

  // The order matters: the encoder is opened before its parameters are copied to the stream, and
  // the file is opened before the header is written.
  bool Open(const std::string& path, const MusicProfile& profile) {
    channels_ = profile.channels;
    const AVCodec* codec = avcodec_find_encoder_by_name(profile.codec.c_str());
    if (!codec) return false;
    if (avformat_alloc_output_context2(&format_, nullptr, profile.container.c_str(), nullptr) < 0)
      return false;
    AVStream* stream = avformat_new_stream(format_, nullptr);
    encoder_ = avcodec_alloc_context3(codec);
    if (!stream || !encoder_) return false;
    encoder_->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    encoder_->sample_rate = profile.sampleRate;
    av_channel_layout_default(&encoder_->ch_layout, profile.channels);
    encoder_->bit_rate = profile.bitRate;
    // One tick per frame of sound, so pts_ can simply count frames.
    encoder_->time_base = AVRational{1, profile.sampleRate};
    // Must be set before the encoder is opened, since that is when it decides where its header
    // data goes.
    if (format_->oformat->flags & AVFMT_GLOBALHEADER)
      encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(encoder_, codec, nullptr) < 0) return false;
    if (avcodec_parameters_from_context(stream->codecpar, encoder_) < 0) return false;
    stream->time_base = encoder_->time_base;
    AVDictionary* options = LocalFilesOnly();
    const int opened =
        avio_open2(&format_->pb, FileUrl(path).c_str(), AVIO_FLAG_WRITE, nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) return false;
    if (avformat_write_header(format_, nullptr) < 0) return false;
    // An encoder that reports 0 takes frames of any size, so the render step's size is used.
    frameSize_ = encoder_->frame_size > 0 ? encoder_->frame_size : kChunkFrames;
    fifo_ = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLT, channels_, frameSize_);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    return fifo_ && frame_ && packet_;
  }

  // Chunks need not match the encoder's frames. With a frameSize_ of 2048, 3000 frames encode one
  // and leave 952 in the queue for the next call or for Finish.
  bool Write(const float* interleaved, int frames) {
    // FFmpeg's signature wants a non-const pointer, but the samples are only read.
    void* data = const_cast<float*>(interleaved);
    if (av_audio_fifo_write(fifo_, &data, frames) < frames) return false;
    while (av_audio_fifo_size(fifo_) >= frameSize_)
      if (!EncodeFrame(frameSize_)) return false;
    return true;
  }

  // The last frame padded with silence (the encoder takes whole frames only), the encoder
  // drained, the trailer written and the file closed.
  bool Finish() {
    if (const int left = av_audio_fifo_size(fifo_); left > 0) {
      std::vector<float> silence(std::size_t(frameSize_ - left) * channels_, 0.0f);
      void* data = silence.data();
      if (av_audio_fifo_write(fifo_, &data, frameSize_ - left) < frameSize_ - left) return false;
      if (!EncodeFrame(frameSize_)) return false;
    }
    if (avcodec_send_frame(encoder_, nullptr) < 0 || !Drain()) return false;
    if (av_write_trailer(format_) < 0) return false;
    // Read before closing, because avio_closep frees the context that holds the error. The close
    // flushes what is still buffered, so its own result counts as well.
    const bool clean = format_->pb->error == 0;
    return avio_closep(&format_->pb) >= 0 && clean;
  }

 private:
  bool EncodeFrame(int frames) {
    // The encoder may still hold the previous buffers, so each frame gets new ones. Format, layout
    // and sample count must be set before av_frame_get_buffer, which sizes the buffers from them.
    av_frame_unref(frame_);
    frame_->nb_samples = frames;
    frame_->format = encoder_->sample_fmt;
    frame_->sample_rate = encoder_->sample_rate;
    if (av_channel_layout_copy(&frame_->ch_layout, &encoder_->ch_layout) < 0) return false;
    if (av_frame_get_buffer(frame_, 0) < 0) return false;
    std::vector<float> interleaved(std::size_t(frames) * channels_);
    void* data = interleaved.data();
    if (av_audio_fifo_read(fifo_, &data, frames) < frames) return false;
    // The encoder's own sample layout: planar floats for the WMA encoder.
    if (av_sample_fmt_is_planar(encoder_->sample_fmt)) {
      for (int c = 0; c < channels_; ++c) {
        auto* plane = reinterpret_cast<float*>(frame_->extended_data[c]);
        // For stereo, sample 3 of channel 1 comes from interleaved[7].
        for (int i = 0; i < frames; ++i) plane[i] = interleaved[std::size_t(i) * channels_ + c];
      }
    } else {
      std::copy(interleaved.begin(), interleaved.end(),
                reinterpret_cast<float*>(frame_->extended_data[0]));
    }
    frame_->pts = pts_;
    pts_ += frames;
    if (avcodec_send_frame(encoder_, frame_) < 0) return false;
    return Drain();
  }

  bool Drain() {
    for (;;) {
      const int got = avcodec_receive_packet(encoder_, packet_);
      // EAGAIN means the encoder wants more input and EOF that it is drained; both end the loop as
      // a success.
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
      if (got < 0) return false;
      // The container may have changed the stream's time base when the header was written. If it
      // counts milliseconds, tick 22,050 at 22,050 Hz becomes 1000.
      av_packet_rescale_ts(packet_, encoder_->time_base, format_->streams[0]->time_base);
      packet_->stream_index = 0;
      if (av_interleaved_write_frame(format_, packet_) < 0) return false;
      // File output is buffered, so a full disk can show up here although the write call itself
      // succeeded.
      if (format_->pb->error != 0) return false;
    }
  }

  // Also runs after Finish, which leaves pb null, so the file is not closed twice. After a failure
  // the unfinished file stays on disk.
  void Close() {
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    if (fifo_) av_audio_fifo_free(fifo_);
    fifo_ = nullptr;
    avcodec_free_context(&encoder_);
    if (format_) {
      if (format_->pb) avio_closep(&format_->pb);
      avformat_free_context(format_);
      format_ = nullptr;
    }
  }

  AVFormatContext* format_ = nullptr;
  AVCodecContext* encoder_ = nullptr;
  AVAudioFifo* fifo_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int channels_ = 2;
  int frameSize_ = 0;
  std::int64_t pts_ = 0;
};

// A property's value at `t` seconds: before its first value the first, after its last the
// last; in between the value before, or the line to the next one when that one is linear.
double ValueAt(const std::vector<SlideAudioTimeline::Value>& values, double t) {
  // No values means the sound stays unchanged.
  if (values.empty()) return 1.0;
  if (t <= values.front().time) return values.front().value;
  for (std::size_t i = 1; i < values.size(); ++i) {
    const auto& before = values[i - 1];
    const auto& next = values[i];
    if (t < next.time) {
      // With 2.0 at 6.2 s and a linear 0.0 at 10 s, 8.1 s is halfway and gives 1.0. Without the
      // linear flag 2.0 would hold until 10 s. Equal times are treated as a step, which keeps the
      // division from dividing by zero.
      if (!next.linear || next.time <= before.time) return before.value;
      return before.value +
             (next.value - before.value) * (t - before.time) / (next.time - before.time);
    }
  }
  return values.back().value;
}

}  // namespace

// ---------------------------------------------------------------- the timeline

struct SlideAudioTimeline::Source {
  std::string path;
  // All in seconds: start and stop on the timeline, mediaStart within the file. No media stop is
  // kept, because AddSource insists that both lengths agree.
  double start = 0, stop = 0, mediaStart = 0;
  std::unique_ptr<AudioReader> reader;  // open while the source plays
  std::int64_t skip = 0;                // media frames to skip before its start
  bool ended = false;
};

struct SlideAudioTimeline::EffectSpan {
  Effect effect;
  // The property times count from this start, not from the start of the timeline.
  double start = 0, stop = 0;
  std::vector<Property> properties;
};

struct SlideAudioTimeline::Track {
  std::vector<Source> sources;
  std::vector<EffectSpan> effects;
};

struct SlideAudioTimeline::Timeline {
  // Each track is allocated by itself, so the address kept in track_ stays valid while the vector
  // grows.
  std::vector<std::unique_ptr<Track>> tracks;
};

SlideAudioTimeline::SlideAudioTimeline() = default;

// Defined here because the nested types are complete only in this source file.
SlideAudioTimeline::~SlideAudioTimeline() {
  Release();
}

void SlideAudioTimeline::CreateAudioGroup() {
  // Whatever was on an earlier timeline is dropped. With track_ null, sources and effects are
  // refused until AddTrack is called.
  delete timeline_;
  timeline_ = new Timeline;
  track_ = nullptr;
}

int SlideAudioTimeline::AddTrack() {
  if (!timeline_) return -1;
  timeline_->tracks.push_back(std::make_unique<Track>());
  track_ = timeline_->tracks.back().get();
  return 0;
}

int SlideAudioTimeline::AddSource(const std::string& path, double start, double stop,
                                  double mediaStart, double mediaStop) {
  if (!timeline_ || !track_ || path.empty()) return -1;
  // Written as a negated whole so that a NaN, for which every comparison is false, is refused too.
  if (!(start >= 0 && stop > start && mediaStart >= 0 && mediaStop > mediaStart)) return -1;
  // Sound is never stretched, so both spans must have the same length, give or take a microsecond.
  if (std::abs((stop - start) - (mediaStop - mediaStart)) > 1e-6) return -1;
  // Spans may touch but not overlap: after 0 to 5 s, one from 5 to 8 s is accepted and one from
  // 4.9 to 8 s is not.
  for (const Source& other : track_->sources)
    if (start < other.stop && other.start < stop) return -1;
  Source source;
  source.path = path;
  source.start = start;
  source.stop = stop;
  source.mediaStart = mediaStart;
  track_->sources.push_back(std::move(source));
  return 0;
}

int SlideAudioTimeline::AddEffect(Effect effect, double start, double stop,
                                  std::vector<Property> properties) {
  if (!timeline_ || !track_ || !(stop > start)) return -1;
  // ValueAt expects ascending times. The stable sort keeps values with equal times in the order
  // given, so a step stays a step.
  for (Property& property : properties)
    std::stable_sort(property.values.begin(), property.values.end(),
                     [](const Value& a, const Value& b) { return a.time < b.time; });
  track_->effects.push_back(EffectSpan{effect, start, stop, std::move(properties)});
  return 0;
}

int SlideAudioTimeline::AddVolumeFade(bool fade, double percent, double start, double stop) {
  // The percentage is a change from the original level: 0 keeps it at 1.0, -50 halves it and 100
  // doubles it.
  const double level = 1.0 + percent / 100.0;
  Property volume{"Vol", {}};
  if (!fade) {
    volume.values.push_back({0.0, level, false});
  } else {
    const double d = stop - start;
    // The fade takes the last 3.8 s, or the last quarter of a span no longer than that. A span of
    // 10 s begins to fade at 6.2 s, one of 3 s at 2.25 s.
    const double f = d - 3.8 > 0 ? d - 3.8 : 0.75 * d;
    volume.values = {{0.0, level, false}, {f, level, false}, {d, 0.0, true}, {d + 1.0, 0.0, false}};
  }
  AddEffect(Effect::kVolume, start, stop, {std::move(volume)});
  return 0;
}

int SlideAudioTimeline::LoadMusicProfile() {
  // Nothing is read from disk: the profile counts as loaded when this FFmpeg has its encoder and
  // container.
  if (profileLoaded_) return 0;
  if (!avcodec_find_encoder_by_name(profile_.codec.c_str()) ||
      !av_guess_format(profile_.container.c_str(), nullptr, nullptr))
    return -1;
  profileLoaded_ = true;
  return 0;
}

int SlideAudioTimeline::RenderToWma(const std::string& destination, void* context,
                                    AudioProgressFn callback) {
  // Without a timeline no file is written, and the answer is still 0.
  if (!timeline_) return 0;
  RouteFfmpegMessages();
  LoadMusicProfile();
  const MusicProfile profile = profile_;
  const int rate = profile.sampleRate, channels = profile.channels;
  double end = 0;
  for (const auto& track : timeline_->tracks)
    for (const Source& source : track->sources) end = std::max(end, source.stop);
  // 2.5 s at 22,050 Hz are 55,125 frames, or 25,000,000 progress units: 13 full chunks and a last
  // one of 1877 frames.
  const auto totalFrames = std::int64_t(std::llround(end * rate));
  const auto total = UINT64(double(totalFrames) * kHundredNs / rate);

  WmaWriter writer;
  if (!writer.Open(destination, profile)) return -1;
  std::vector<float> mix(std::size_t(kChunkFrames) * channels), part(mix.size());
  for (std::int64_t at = 0; at < totalFrames; at += kChunkFrames) {
    const int frames = int(std::min<std::int64_t>(kChunkFrames, totalFrames - at));
    std::fill(mix.begin(), mix.end(), 0.0f);
    for (const auto& track : timeline_->tracks) {
      // Each track is built up by itself before it joins the mix, so its volume effects cannot
      // touch the other tracks.
      std::fill(part.begin(), part.end(), 0.0f);
      for (Source& source : track->sources) {
        // Both ends are rounded the same way, so a source that starts where another stops follows
        // it without gap or overlap.
        const auto first = std::int64_t(std::llround(source.start * rate));
        const auto last = std::int64_t(std::llround(source.stop * rate));
        // The part of the source inside this chunk. At 22,050 Hz a source starting at 0.1 s has
        // first = 2205, so in the chunk at 0 it fills frames 2205 to 4095 and the silence before
        // them stays.
        const std::int64_t from = std::max(at, first), to = std::min(at + frames, last);
        if (from >= to || source.ended) continue;
        // Opened when its first chunk comes up and closed after its last, so files that are not
        // playing are not held open.
        if (!source.reader) {
          source.reader = std::make_unique<AudioReader>();
          if (!source.reader->Open(source.path, rate, channels)) return -1;
          source.skip = std::int64_t(std::llround(source.mediaStart * rate));
        }
        // Media before the source's start is read and dropped, so the clip starts exactly.
        std::vector<float> dropped(source.skip > 0 ? std::size_t(kChunkFrames) * channels : 0);
        // A skip of 10,000 frames is read as 4096, 4096 and 1808. If the file ends first, the read
        // below gets nothing and the source is marked as ended.
        while (source.skip > 0) {
          const int got = source.reader->Read(
              dropped.data(), int(std::min<std::int64_t>(source.skip, kChunkFrames)));
          if (got < 0) return -1;
          if (got == 0) break;
          source.skip -= got;
        }
        const int got =
            source.reader->Read(part.data() + std::size_t(from - at) * channels, int(to - from));
        if (got < 0) return -1;
        // Past its file's end a source is silent for the rest of its span.
        if (got < to - from) source.ended = true;
        if (to == last) source.reader.reset();
      }
      for (const EffectSpan& span : track->effects) {
        // Other effects can be stored on a track but do not change the sound.
        if (span.effect != Effect::kVolume) continue;
        const Property* volume = nullptr;
        for (const Property& p : span.properties)
          if (p.name == "Vol") volume = &p;
        if (!volume) continue;
        for (int i = 0; i < frames; ++i) {
          const double t = double(at + i) / rate;
          // Frames outside the span keep their level.
          if (t < span.start || t >= span.stop) continue;
          const auto level = float(ValueAt(volume->values, t - span.start));
          for (int c = 0; c < channels; ++c) part[std::size_t(i) * channels + c] *= level;
        }
      }
      for (std::size_t i = 0; i < std::size_t(frames) * channels; ++i) mix[i] += part[i];
    }
    // Summed tracks can exceed full scale: 0.7 and 0.6 make 1.3, which is cut to 1.0.
    for (float& sample : mix) sample = std::clamp(sample, -1.0f, 1.0f);
    if (!writer.Write(mix.data(), frames)) return -1;
    // Progress needs both the callback and a context. An answer of false stops the render as a
    // failure, and the writer's destructor closes the unfinished file.
    if (callback && context &&
        !callback(context, UINT64(double(at + frames) * kHundredNs / rate), total))
      return -1;
  }
  if (!writer.Finish()) return -1;
  // Told once more after the file is complete; this answer is ignored, since nothing is left to
  // cancel.
  if (callback && context) callback(context, total, total);
  return 0;
}

void SlideAudioTimeline::Release() {
  track_ = nullptr;
  delete timeline_;
  timeline_ = nullptr;
  profileLoaded_ = false;
}

// ---------------------------------------------------------------- entry points

int GetAudioDurationMs(const std::string& path, DWORD& durationMs) {
  AudioReader reader;
  if (!reader.Probe(path)) return -1;
  DWORD ms = 0;
  if (!reader.DurationMs(ms)) return -1;
  // The caller's value is written only on success.
  durationMs = ms;
  return 0;
}

int ExportSlideAudio(const SlideAudioExportRequest& request) {
  DWORD duration = 0;
  if (GetAudioDurationMs(request.source, duration) != 0) return -1;
  DWORD length = duration;
  bool cut = false;
  // A limit of 0xFFFFFFFF or a nonzero noLimit turns cutting off, and a sound exactly as long as
  // the limit is not cut.
  if (request.limit != 0xFFFFFFFF && request.noLimit == 0 && duration > request.limit) {
    length = request.limit;
    cut = true;
  }
  SlideAudioTimeline timeline;
  timeline.CreateAudioGroup();
  timeline.AddTrack();
  // One second more than the sound: the last one fades out or dies away.
  const double clipEnd = double(length) / 1000.0 + 1.0;
  // A 60 s sound limited to 30 s gives a clip of 31 s, fading from 27.2 s when a fade is asked
  // for. An uncut sound runs out about a second before its clip ends, and the rest is silence.
  int result = timeline.AddSource(request.source, 0, clipEnd, 0, clipEnd);
  if (result == 0 && request.fade != 0 && cut) timeline.AddVolumeFade(true, 100, 0, clipEnd);
  if (result == 0)
    result = timeline.RenderToWma(request.destination, request.callbackContext, request.callback);
  timeline.Release();
  if (result != 0) {
    std::error_code ec;
    // A failed or cancelled render leaves no partial file behind. The error code keeps a file that
    // cannot be removed from throwing.
    std::filesystem::remove(request.destination, ec);
    foundation::DebugTrace("The sound %s could not be converted\n", request.source.c_str());
    return -1;
  }
  return 0;
}

}  // namespace create
