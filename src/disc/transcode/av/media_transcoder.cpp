// Probing media sources through libavformat, as plain local files only.
#include "disc/transcode/media_transcoder.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <iterator>
#include <memory>

namespace disc {

namespace {

// The demuxers of the containers a disc's media come in. Demuxers that follow references to
// other files or addresses (playlists, concat lists, image sequences) are not among them.
constexpr const char* kContainerDemuxers =
    "avi,mov,mp4,m4a,3gp,3g2,mj2,mp3,wav,w64,asf,mpeg,mpegts,mpegvideo,flac,ogg,matroska,"
    "webm,aac,ac3,flv,dv,aiff,amr,au,m4v,h264,hevc,mjpeg";

struct InputCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;

// The source opened and its streams read; null when it is not a readable local media file.
Input OpenSource(const std::string& path) {
  if (path.empty()) return nullptr;
  AVDictionary* options = nullptr;
  // Both lists have to be set before the open, because avformat_open_input already probes the
  // format and may open further inputs while it runs.
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "format_whitelist", kContainerDemuxers, 0);
  AVFormatContext* context = nullptr;
  // "file:" in front: whatever the name holds, it is a file name, never another protocol.
  const std::string url = "file:" + path;
  const int opened = avformat_open_input(&context, url.c_str(), nullptr, &options);
  // The open call leaves the entries it did not use in the dictionary, so it is freed here on
  // success and failure alike.
  av_dict_free(&options);
  if (opened < 0) return nullptr;
  // Ownership starts only now: a failed open has already freed the context. From here on each
  // early return closes the file through InputCloser.
  Input input(context);
  // Some containers carry no full header, so packets are read ahead here to fill in the codec
  // parameters and the duration that the callers rely on.
  if (avformat_find_stream_info(context, nullptr) < 0) return nullptr;
  return input;
}

}  // namespace

const char* WmAttributeName(int number) {
  static const char* const names[] = {nullptr,
                                      "Title",
                                      "Author",
                                      "Description",
                                      "Rating",
                                      "WM/ParentalRating",
                                      "WM/ProviderRating",
                                      "Copyright",
                                      "WM/Composer",
                                      "WM/Director",
                                      "WM/Producer",
                                      "WM/Publisher",
                                      "WM/AlbumTitle",
                                      "WM/Track",
                                      "WM/PromotionURL",
                                      "WM/AlbumCoverURL",
                                      "WM/Genre",
                                      "WM/Year",
                                      "WM/MCDI",
                                      "WM/AuthorURL",
                                      "WM/Category",
                                      "WM/ToolName",
                                      "WM/ToolVersion",
                                      "WM/Writer",
                                      "Duration",
                                      "Bitrate",
                                      "Seekable",
                                      "Broadcast",
                                      "FileSize",
                                      "WM/VideoWidth",
                                      "WM/VideoHeight",
                                      "WM/EncodedBy",
                                      "WM/EncodingSettings",
                                      "WM/EncodingTime",
                                      "BannerImageURL",
                                      "CopyrightURL"};
  if (number < 1 || number >= int(std::size(names))) return nullptr;
  return names[number];
}

// The container's duration in microseconds, rounded to the nearest millisecond: 1234567 gives
// 1234.567 + 0.5, cut to 1235. The result is 0 when the source cannot be opened or its length is
// unknown, and TranscodeMedia then refuses every range, since a range's end is above 0.
std::uint32_t GetMediaDurationMs(const std::string& path) {
  const Input input = OpenSource(path);
  if (!input || input->duration <= 0 || input->duration == AV_NOPTS_VALUE) return 0;
  const double ms = double(input->duration) * 1000.0 / AV_TIME_BASE + 0.5;
  // Converting a double that does not fit the integer type is undefined, so a length beyond 32
  // bits of milliseconds counts as unknown.
  if (ms >= 4294967295.0) return 0;
  return std::uint32_t(ms);
}

// A bit set: 1 for video, 2 for audio, 3 for both, 0 for neither; -1 when the source cannot be
// opened. TranscodeMedia tests the single bits after ruling out values below 1.
int GetMediaStreams(const std::string& path) {
  const Input input = OpenSource(path);
  if (!input) return -1;
  bool video = false, audio = false;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVStream* stream = input->streams[i];
    const AVMediaType type = stream->codecpar->codec_type;
    // Cover art is stored as a video stream of one picture. It is not counted, so a song with a
    // cover yields 2 and not 3.
    if (type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
      video = true;
    }
    if (type == AVMEDIA_TYPE_AUDIO) audio = true;
  }
  return (video ? 1 : 0) | (audio ? 2 : 0);
}

}  // namespace disc

// ---- converting ---------------------------------------------------------------------------

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace disc {

namespace {

struct CodecCloser {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct OutputCloser {
  void operator()(AVFormatContext* context) const {
    // The I/O context was opened apart from the format context, by avio_open in Run, and
    // avformat_free_context does not close it. It is null when the conversion failed before that
    // step.
    if (context->pb) avio_closep(&context->pb);
    avformat_free_context(context);
  }
};
struct ResamplerCloser {
  void operator()(SwrContext* context) const { swr_free(&context); }
};
struct FifoCloser {
  void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};
struct FrameCloser {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketCloser {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using Codec = std::unique_ptr<AVCodecContext, CodecCloser>;
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;
using Resampler = std::unique_ptr<SwrContext, ResamplerCloser>;
using Fifo = std::unique_ptr<AVAudioFifo, FifoCloser>;
using Frame = std::unique_ptr<AVFrame, FrameCloser>;
using Packet = std::unique_ptr<AVPacket, PacketCloser>;

// Converts zero-terminated UTF-16. A surrogate pair is joined into one character, and a surrogate
// without its partner becomes U+FFFD, so the result is valid UTF-8. Looking at text[1] stays
// within the string, because the current unit is not the terminator.
std::string Utf16ToUtf8(const char16_t* text) {
  std::string out;
  for (; *text; ++text) {
    char32_t c = *text;
    if (c >= 0xD800 && c <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF) {
      // For the pair D83D DE00: 0x3D shifted by 10 is 0xF400, the low half adds 0x200, and with
      // 0x10000 that makes U+1F600. The extra step below consumes the second unit.
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[1]) - 0xDC00);
      ++text;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    // The lead byte tells the length and each later byte carries six bits: U+20AC falls in the
    // three-byte case and becomes E2 82 AC.
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The text attributes of the list as the output's tags (the common names where the container
// has them, the Windows Media names otherwise).
void SetTags(AVFormatContext* output, const WmAttribute* attributes) {
  for (const WmAttribute* a = attributes; a; a = a->next) {
    const char* name = WmAttributeName(a->number);
    // Only type 1 is read as text; for another type the value pointer must not be treated as a
    // UTF-16 string. Unknown numbers and empty pointers are passed over without failing the
    // conversion.
    if (!name || a->dataType != 1 || !a->value) continue;
    const char* key = a->number == 1    ? "title"
                      : a->number == 2  ? "artist"
                      : a->number == 12 ? "album"
                                        : name;
    // The dictionary copies key and value, so the temporary string may go at once. With flags 0 a
    // later attribute of the same key replaces the earlier one.
    av_dict_set(&output->metadata, key, Utf16ToUtf8(static_cast<const char16_t*>(a->value)).c_str(),
                0);
  }
}

// What the tracks of a conversion share: the output and the range.
struct Target {
  // Borrowed: Conversion owns the context, and each track keeps a copy of this struct.
  AVFormatContext* output = nullptr;
  double start = 0;    // s, in the source
  double seconds = 0;  // length of the range
};

// Writes an encoder's packets for `frame` (null: its tail) into the output.
bool SendToOutput(AVCodecContext* encoder, AVStream* stream, AVFormatContext* output,
                  const AVFrame* frame) {
  // A null frame puts the encoder into draining, after which it accepts no more frames; this is
  // why the tracks send it once, at the end of Flush.
  if (avcodec_send_frame(encoder, frame) < 0) return false;
  Packet packet(av_packet_alloc());
  if (!packet) return false;
  int received;
  while ((received = avcodec_receive_packet(encoder, packet.get())) >= 0) {
    // Encoder and stream may count time differently, as the muxer can choose its own base when the
    // header is written. If it counts milliseconds, tick 25 of a 1/25 base becomes 1000.
    av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
    packet->stream_index = stream->index;
    // The muxer takes over the packet's data and leaves the packet blank, so the same one can be
    // used for the next round. It may hold packets back to order those of the two tracks by time.
    if (av_interleaved_write_frame(output, packet.get()) < 0) return false;
  }
  // EAGAIN means the encoder wants another frame and EOF that it is drained; both are normal ends
  // of the loop. Other codes are failures.
  return received == AVERROR(EAGAIN) || received == AVERROR_EOF;
}

Codec OpenDecoder(const AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  Codec decoder(avcodec_alloc_context3(codec));
  // The stream's parameters must be in the context before it is opened, since many decoders need
  // the setup data stored in the container.
  if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0 ||
      avcodec_open2(decoder.get(), codec, nullptr) < 0) {
    return nullptr;
  }
  return decoder;
}

// A track of the output made from a stream of the source: packets of that stream in,
// decoded, converted and encoded; only what lies in the range is kept.
class Track {
 public:
  virtual ~Track() = default;
  // False on a failure.
  bool Take(const AVPacket* packet) {
    // A null packet starts the decoder's draining. Damaged data is tolerated, so one bad packet
    // costs some frames and not the conversion, and EOF only says that the decoder was drained
    // before.
    const int sent = avcodec_send_packet(decoder_.get(), packet);
    if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR_EOF) return false;
    Frame frame(av_frame_alloc());
    if (!frame) return false;
    // Emptying the decoder after each packet gives it room for the next one; otherwise a later
    // send could be refused with EAGAIN, which counts as a failure above.
    while (avcodec_receive_frame(decoder_.get(), frame.get()) >= 0) {
      const bool ok = TakeFrame(frame.get());
      av_frame_unref(frame.get());
      if (!ok) return false;
    }
    return true;
  }
  // Encodes what the track still holds and drains the encoder. It is called once, after the
  // decoder has been drained and before the trailer is written.
  virtual bool Flush() = 0;
  // Whether the range is complete on this track.
  virtual bool Done() const = 0;
  // Where the track stands, s from the range's start.
  virtual double Position() const = 0;
  int index = -1;  // of the source's stream

 protected:
  virtual bool TakeFrame(const AVFrame* frame) = 0;
  // Takes the source stream `in` and the range, opens its decoder and makes an encoder context
  // of `codecId` for the track to set up; the encoder's codec, or null on a failure.
  const AVCodec* BeginOpen(const AVStream* in, const Target& target, AVCodecID codecId) {
    // The target is copied, so its output pointer has to be set already; Run therefore calls
    // OpenOutput before OpenTracks.
    target_ = target, timeBase_ = in->time_base, index = in->index;
    decoder_ = OpenDecoder(in);
    const AVCodec* codec = avcodec_find_encoder(codecId);
    if (!decoder_ || !codec) return nullptr;
    encoder_.reset(avcodec_alloc_context3(codec));
    return encoder_ ? codec : nullptr;
  }
  // Opens the encoder set up in encoder_ and gives the output a stream of its parameters.
  bool OpenEncoderStream(const AVCodec* codec, AVFormatContext* output) {
    // Containers with this flag keep the codec's setup data in their own header. The encoder has
    // to know before it is opened, as it produces that data while opening.
    if (output->oformat->flags & AVFMT_GLOBALHEADER) {
      encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (avcodec_open2(encoder_.get(), codec, nullptr) < 0) return false;
    out_ = avformat_new_stream(output, nullptr);
    // Copied after the opening, so that the stream also gets the values the encoder filled in
    // itself, such as its setup data.
    if (!out_ || avcodec_parameters_from_context(out_->codecpar, encoder_.get()) < 0) return false;
    out_->time_base = encoder_->time_base;
    return true;
  }
  // The frame's time relative to the range's start; `fallback` without a time stamp.
  double FrameTime(const AVFrame* frame, double fallback) const {
    if (frame->best_effort_timestamp == AV_NOPTS_VALUE) return fallback;
    // With a 1/90000 time base and a range starting at 2 s, stamp 450000 is 5 s in the source and
    // gives 3. Frames before the range give negative times.
    return double(frame->best_effort_timestamp) * av_q2d(timeBase_) - target_.start;
  }
  Target target_;
  AVRational timeBase_{1, 1};
  Codec decoder_, encoder_;
  AVStream* out_ = nullptr;
};

// Decoded frames are resampled to the encoder's format, trimmed to the range and queued in a FIFO,
// from which Encode takes blocks of the encoder's frame size. The queue is needed because decoder
// and encoder frames differ in length. Lengths and positions are counted in output samples, after
// resampling.
class AudioTrack : public Track {
 public:
  // `codecId` at `rate` Hz, `channels`, `bitRate` bit/s.
  bool Open(const AVStream* in, const Target& target, AVCodecID codecId, int rate, int channels,
            std::int64_t bitRate) {
    const AVCodec* codec = BeginOpen(in, target, codecId);
    if (!codec) return false;
    av_channel_layout_default(&encoder_->ch_layout, channels);
    encoder_->sample_rate = rate;
    encoder_->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    encoder_->bit_rate = bitRate;
    // One tick is one sample, so the running sample count serves directly as the time stamp.
    encoder_->time_base = AVRational{1, rate};
    if (!OpenEncoderStream(codec, target.output)) return false;
    // An encoder that reports 0 takes frames of varying length; it is then fed blocks of 1152
    // samples. The range's length below is rounded to whole samples: 2.5 s at 44100 Hz are 110250.
    frameSize_ = encoder_->frame_size > 0 ? encoder_->frame_size : 1152;
    wanted_ = std::int64_t(target.seconds * rate + 0.5);
    fifo_.reset(av_audio_fifo_alloc(encoder_->sample_fmt, channels, frameSize_));
    return fifo_ && OpenResampler();
  }
  bool Flush() override {
    // The order matters: the padded last block must go in before the null frame ends the encoder's
    // input.
    return Encode(true) && SendToOutput(encoder_.get(), out_, target_.output, nullptr);
  }
  bool Done() const override { return taken_ >= wanted_; }
  double Position() const override { return double(taken_) / encoder_->sample_rate; }

 private:
  bool OpenResampler() {
    AVChannelLayout in{};
    // Some sources give only a channel count and no speaker layout. The resampler needs a layout,
    // so the usual one for that count is assumed, with at least one channel.
    if (decoder_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC ||
        decoder_->ch_layout.nb_channels < 1) {
      av_channel_layout_default(&in, std::max(1, decoder_->ch_layout.nb_channels));
    } else if (av_channel_layout_copy(&in, &decoder_->ch_layout) < 0) {
      return false;
    }
    SwrContext* resampler = nullptr;
    const int made = swr_alloc_set_opts2(&resampler, &encoder_->ch_layout, encoder_->sample_fmt,
                                         encoder_->sample_rate, &in, decoder_->sample_fmt,
                                         decoder_->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    // Handed over before the result is checked, so the context is freed on failure too.
    resampler_.reset(resampler);
    return made >= 0 && swr_init(resampler) >= 0;
  }

  // Resamples a decoded frame and queues the part of it that lies in the range.
  bool TakeFrame(const AVFrame* frame) override {
    if (Done()) return true;
    const int rate = encoder_->sample_rate;
    // An upper bound that includes samples the resampler still holds from earlier frames; the real
    // count is what swr_convert returns.
    const int room = swr_get_out_samples(resampler_.get(), frame->nb_samples);
    if (room <= 0) return true;
    const int channels = encoder_->ch_layout.nb_channels;
    std::vector<std::uint8_t*> planes(std::size_t(std::max(channels, 1)), nullptr);
    int lineSize = 0;
    if (av_samples_alloc(planes.data(), &lineSize, channels, room, encoder_->sample_fmt, 0) < 0) {
      return false;
    }
    const int made =
        swr_convert(resampler_.get(), planes.data(), room,
                    const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
    bool ok = made >= 0;
    if (ok && made > 0) {
      // Where the frame starts relative to the range's start, in output samples.
      const std::int64_t at = started_ ? position_ : std::int64_t(FrameTime(frame, 0) * rate);
      started_ = true;
      // After a seek the first frames usually start before the range. With at = -1000 and 1152
      // samples made, 1000 are skipped, 152 kept and position_ becomes 152; with at = -5000 the
      // whole frame is skipped. The other end is cut by what is still wanted.
      const std::int64_t skip = std::clamp<std::int64_t>(-at, 0, made);
      const std::int64_t keep = std::min<std::int64_t>(made - skip, wanted_ - taken_);
      // Only the first frame's time stamp is used. Later positions follow from the samples made,
      // so rounded stamps cannot cause small gaps or overlaps.
      position_ = at + made;
      if (keep > 0) {
        std::vector<void*> from(planes.size(), nullptr);
        const int bytes = av_get_bytes_per_sample(encoder_->sample_fmt);
        const bool planar = av_sample_fmt_is_planar(encoder_->sample_fmt);
        for (std::size_t c = 0; c < (planar ? planes.size() : 1); ++c) {
          // Planar formats have one buffer per channel, interleaved ones a single buffer for all.
          // Skipping 1000 samples of 16-bit stereo moves 2000 bytes in each of two planes, or 4000
          // bytes in the single one.
          from[c] = planes[c] + skip * bytes * (planar ? 1 : channels);
        }
        ok = av_audio_fifo_write(fifo_.get(), from.data(), int(keep)) == int(keep) && Encode(false);
        taken_ += keep;
      }
    }
    // av_samples_alloc places the planes in one block that begins at the first pointer, so this
    // frees them all.
    av_freep(&planes[0]);
    return ok;
  }

  // Encodes whole frames from the queue (and the rest, padded with silence, when `last`).
  bool Encode(bool last) {
    while (av_audio_fifo_size(fifo_.get()) >= frameSize_ ||
           (last && av_audio_fifo_size(fifo_.get()) > 0)) {
      Frame frame(av_frame_alloc());
      if (!frame) return false;
      // Both encoders take whole frames only.
      const int queued = std::min(frameSize_, av_audio_fifo_size(fifo_.get()));
      frame->nb_samples = frameSize_;
      frame->format = encoder_->sample_fmt;
      frame->sample_rate = encoder_->sample_rate;
      if (av_channel_layout_copy(&frame->ch_layout, &encoder_->ch_layout) < 0) return false;
      if (av_frame_get_buffer(frame.get(), 0) < 0) return false;
      // Silence goes in first and the queued samples overwrite it from the front: with 300 samples
      // left of a 1152 block, the last 852 stay silent.
      av_samples_set_silence(frame->extended_data, 0, frameSize_, encoder_->ch_layout.nb_channels,
                             encoder_->sample_fmt);
      if (av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame->extended_data), queued) <
          queued) {
        return false;
      }
      // Stamps count samples from the range's start: 0, 1152, 2304 and so on for blocks of 1152.
      frame->pts = written_;
      written_ += frame->nb_samples;
      if (!SendToOutput(encoder_.get(), out_, target_.output, frame.get())) return false;
    }
    return true;
  }

  Resampler resampler_;
  Fifo fifo_;
  int frameSize_ = 0;
  // All in output samples: the range's length, those queued so far, those given to the encoder
  // (padding included), and where the next resampled frame starts relative to the range.
  std::int64_t wanted_ = 0, taken_ = 0, written_ = 0, position_ = 0;
  bool started_ = false;
};

struct ScalerCloser {
  void operator()(SwsContext* context) const { sws_freeContext(context); }
};

// Turns pictures at arbitrary times into a constant rate. Output time is divided into slots of one
// frame each; next_ is the first slot not yet encoded and picture_ holds the last scaled picture,
// which is encoded once for each slot it covers.
class VideoTrack : public Track {
 public:
  bool Open(const AVStream* in, const Target& target, AVCodecID codecId, int width, int height,
            double frameRate, std::int64_t bitRate) {
    const AVCodec* codec = BeginOpen(in, target, codecId);
    if (!codec) return false;
    // The rate as a fraction, 29.97 as 2997/100; its inverse is the time base, so a time stamp is
    // simply the slot number.
    rate_ = av_d2q(frameRate, 1001000);
    // Colour is stored at half width and half height in YUV 4:2:0, so both sides are made even:
    // 321 becomes 320.
    encoder_->width = std::max(2, width & ~1);
    encoder_->height = std::max(2, height & ~1);
    encoder_->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder_->time_base = av_inv_q(rate_);
    encoder_->framerate = rate_;
    encoder_->bit_rate = bitRate;
    encoder_->gop_size = 12;
    if (!OpenEncoderStream(codec, target.output)) return false;
    out_->avg_frame_rate = rate_;
    wanted_ = std::int64_t(target.seconds * av_q2d(rate_) + 0.5);
    picture_.reset(av_frame_alloc());
    if (!picture_) return false;
    picture_->format = encoder_->pix_fmt;
    picture_->width = encoder_->width;
    picture_->height = encoder_->height;
    return av_frame_get_buffer(picture_.get(), 0) >= 0;
  }
  // When no picture was ever decoded there is nothing to repeat, and only the encoder is drained.
  bool Flush() override {
    // A source that ends early still fills the range with its last picture.
    while (have_ && next_ < wanted_) {
      if (!EncodePicture()) return false;
    }
    return SendToOutput(encoder_.get(), out_, target_.output, nullptr);
  }
  bool Done() const override { return next_ >= wanted_; }
  double Position() const override { return double(next_) / av_q2d(rate_); }

 private:
  bool TakeFrame(const AVFrame* frame) override {
    if (Done()) return true;
    const double at = FrameTime(frame, double(next_) / av_q2d(rate_));
    // The nearest slot: at 25 pictures a second 0.13 s is 3.25, so slot 3. Floor is used because a
    // cast alone rounds towards zero: -0.03 s gives -0.25 after adding the half and must be slot
    // -1, not 0.
    const std::int64_t slot = std::int64_t(std::floor(at * av_q2d(rate_) + 0.5));
    if (slot < 0 && have_) return true;  // before the range: only the latest one is kept
    // The call reuses the old context when size and format are unchanged, and otherwise frees it
    // and makes another. The pointer is released first so that it is not freed a second time.
    scaler_.reset(sws_getCachedContext(scaler_.release(), frame->width, frame->height,
                                       AVPixelFormat(frame->format), encoder_->width,
                                       encoder_->height, encoder_->pix_fmt, SWS_BICUBIC, nullptr,
                                       nullptr, nullptr));
    // The encoder may still refer to the buffer of pictures sent earlier. This gives picture_ a
    // buffer of its own in that case, so scaling does not change pictures waiting to be encoded.
    if (!scaler_ || av_frame_make_writable(picture_.get()) < 0) return false;
    sws_scale(scaler_.get(), frame->data, frame->linesize, 0, frame->height, picture_->data,
              picture_->linesize);
    have_ = true;
    // Constant rate: the picture fills every slot up to its own.
    while (next_ <= slot && next_ < wanted_) {
      // With next_ at 3 and slot 5, the picture goes into 3, 4 and 5. If its slot is already
      // filled the loop does not run, which is how a source faster than the output loses pictures.
      if (!EncodePicture()) return false;
    }
    return true;
  }
  bool EncodePicture() {
    // The clone shares the pixels and has its own time stamp, so repeating a picture costs no copy
    // of the image.
    Frame copy(av_frame_clone(picture_.get()));
    if (!copy) return false;
    copy->pts = next_++;
    return SendToOutput(encoder_.get(), out_, target_.output, copy.get());
  }

  AVRational rate_{30, 1};
  std::unique_ptr<SwsContext, ScalerCloser> scaler_;
  Frame picture_;
  bool have_ = false;
  std::int64_t wanted_ = 0, next_ = 0;
};

// One conversion: the source's tracks decoded, converted and encoded into the output.
class Conversion {
 public:
  Conversion(const TranscodeRequest& request, void* context, TranscodeProgressFn progress)
      : request_(request), context_(context), progress_(progress) {}

  // The streams must exist before the header is written, and the header before the first packet.
  // The output file is opened only after the settings were accepted and the codecs opened.
  // Flushing comes before the trailer, which completes the file.
  int Run() {
    input_ = OpenSource(request_.source);
    if (!input_ || !OpenOutput() || !OpenTracks()) return -1;
    if (avio_open(&output_->pb, request_.output, AVIO_FLAG_WRITE) < 0) return -1;
    if (avformat_write_header(output_.get(), nullptr) < 0) return -1;
    if (!Seek() || !ReadRange()) return -1;
    for (Track* track : tracks_) {
      if (!track->Flush()) return -1;
    }
    if (av_write_trailer(output_.get()) < 0) return -1;
    // Reports completion with position equal to total. The callback can still cancel here: false
    // makes the whole conversion fail.
    if (progress_ && !progress_(context_, Total(), Total(), nullptr, nullptr, 0)) return -1;
    return 0;
  }

 private:
  // In units of 100 ns, 10000 to the millisecond: a range of 1500 ms gives 15000000.
  // TranscodeMedia has checked that the end lies above the start, so the difference is not
  // negative.
  std::uint64_t Total() const { return std::uint64_t(request_.end - request_.start) * 10000; }
  bool Video() const { return request_.kind == kTranscodeWmv || request_.kind == kTranscodeMpeg; }
  bool Windows() const { return request_.kind == kTranscodeWma || request_.kind == kTranscodeWmv; }

  bool OpenOutput() {
    const char* muxer = Windows() ? "asf" : Video() ? "vob" : "mp2";
    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, muxer, request_.output) < 0) return false;
    output_.reset(output);
    target_.output = output;
    target_.start = request_.start / 1000.0;
    target_.seconds = (request_.end - request_.start) / 1000.0;
    // The settings pointer is untyped and the kind alone tells which struct it points to, so each
    // cast has to stay behind its check of the kind.
    if (request_.settings && request_.kind == kTranscodeWma) {
      SetTags(output, static_cast<const WmaSettings*>(request_.settings)->attributes);
    }
    if (request_.settings && request_.kind == kTranscodeWmv) {
      SetTags(output, static_cast<const WmvSettings*>(request_.settings)->attributes);
    }
    return true;
  }

  bool OpenTracks() {
    // Negative when the source has no usable audio. That is accepted for video, which is then
    // written without sound; an audio conversion ends with no tracks and fails at the end of this
    // method.
    const int audioIndex =
        av_find_best_stream(input_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    int videoIndex = -1;
    if (Video()) {
      videoIndex = av_find_best_stream(input_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
      if (videoIndex < 0) return false;
      int width = 320, height = 240;
      double rate = 30.0;
      if (request_.kind == kTranscodeWmv && request_.settings) {
        const auto* s = static_cast<const WmvSettings*>(request_.settings);
        width = s->width, height = s->height, rate = s->frameRate;
      } else if (request_.kind == kTranscodeMpeg && request_.settings) {
        const auto* s = static_cast<const MpegSettings*>(request_.settings);
        width = s->width, height = s->height, rate = s->frameRate;
      }
      // The rate test is written as a negated range so that NaN, for which each comparison is
      // false, is refused as well.
      if (width < 2 || height < 2 || width > 4096 || height > 4096 || !(rate >= 1 && rate <= 60)) {
        return false;
      }
      if (!video_.Open(input_->streams[videoIndex], target_,
                       Windows() ? AV_CODEC_ID_WMV2 : AV_CODEC_ID_MPEG2VIDEO, width, height, rate,
                       1500000)) {
        return false;
      }
      // The list points at members and owns nothing. Video goes in first, so ReadRange measures
      // progress by it whenever there is video.
      tracks_.push_back(&video_);
    }
    if (audioIndex >= 0) {
      MpaSettings mpa;
      if (request_.kind == kTranscodeMpa && request_.settings) {
        mpa = *static_cast<const MpaSettings*>(request_.settings);
      } else if (request_.kind == kTranscodeMpeg && request_.settings) {
        const auto* s = static_cast<const MpegSettings*>(request_.settings);
        mpa.channels = s->channels, mpa.sampleRate = s->sampleRate, mpa.bitRate = s->audioBitRate;
      }
      // Windows Media audio has fixed settings. For MP2 the channels are held to 1 or 2 and the
      // rate to 32 to 384 kbit/s, then turned into bit/s: 192 becomes 192000.
      const bool ok = Windows()
                          ? audio_.Open(input_->streams[audioIndex], target_, AV_CODEC_ID_WMAV2,
                                        44100, 2, 128000)
                          : audio_.Open(input_->streams[audioIndex], target_, AV_CODEC_ID_MP2,
                                        mpa.sampleRate, std::clamp(mpa.channels, 1, 2),
                                        std::int64_t(std::clamp(mpa.bitRate, 32, 384)) * 1000);
      if (!ok) return false;
      tracks_.push_back(&audio_);
    }
    return !tracks_.empty();
  }

  bool Seek() {
    if (request_.start == 0) return true;
    // Stream -1 means the position is in microseconds. Seeking backward lands at or before the
    // start, so that decoding can begin at a key frame; the tracks drop what lies ahead of the
    // range.
    return av_seek_frame(input_.get(), -1, std::int64_t(request_.start) * 1000,
                         AVSEEK_FLAG_BACKWARD) >= 0;
  }

  bool AllDone() const {
    for (const Track* track : tracks_) {
      if (!track->Done()) return false;
    }
    return true;
  }

  bool ReadRange() {
    Packet packet(av_packet_alloc());
    if (!packet) return false;
    // Ends once each track has filled its range, or when no more packets can be read. A source
    // that ends early is no failure here; Flush then completes the tracks.
    while (!AllDone() && av_read_frame(input_.get(), packet.get()) >= 0) {
      bool ok = true;
      for (Track* track : tracks_) {
        if (track->index == packet->stream_index) ok = track->Take(packet.get());
      }
      av_packet_unref(packet.get());
      if (!ok) return false;
      const double at = tracks_.front()->Position();
      // Seconds times 1e7 gives the units of Total, and the minimum keeps rounding from reporting
      // more than the total. A false from the callback stops the conversion.
      if (progress_ &&
          !progress_(context_, std::min<std::uint64_t>(std::uint64_t(at * 1e7), Total()), Total(),
                     nullptr, nullptr, 0)) {
        return false;
      }
    }
    // The decoders' last frames.
    for (Track* track : tracks_) {
      if (!track->Take(nullptr)) return false;
    }
    return true;
  }

  // Kept by reference, so the request must outlive this object, as it does in TranscodeMedia.
  const TranscodeRequest& request_;
  void* context_;
  TranscodeProgressFn progress_;
  Input input_;
  Output output_;
  Target target_;
  VideoTrack video_;
  AudioTrack audio_;
  std::vector<Track*> tracks_;
};

bool NeedsAudio(std::uint32_t kind) {
  return kind == kTranscodeWma || kind == kTranscodeMpa;
}
bool NeedsVideo(std::uint32_t kind) {
  return kind == kTranscodeWmv || kind == kTranscodeMpeg;
}

}  // namespace

// Checks the request against the source before anything is written: a known kind, a range that is
// not empty and lies within the duration, and a stream of the sort the kind needs. Returns 0 on
// success and -1 otherwise, cancelling included.
int TranscodeMedia(const TranscodeRequest& request, void* context, TranscodeProgressFn progress) {
  if (!request.source || !request.output || !*request.output) return -1;
  if (!NeedsAudio(request.kind) && !NeedsVideo(request.kind)) return -1;
  if (request.start >= request.end) return -1;
  const int streams = GetMediaStreams(request.source);
  if (streams < 1) return -1;
  if (NeedsAudio(request.kind) && !(streams & 2)) return -1;
  if (NeedsVideo(request.kind) && !(streams & 1)) return -1;
  if (request.end > GetMediaDurationMs(request.source)) return -1;
  int result = -1;
  {
    // The inner block destroys the conversion, and with it closes the output file, before a failed
    // result is unlinked.
    Conversion conversion(request, context, progress);
    result = conversion.Run();
  }
  if (result != 0) ::unlink(request.output);
  return result;
}

}  // namespace disc
