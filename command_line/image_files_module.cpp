// The image module: reads and writes whole images through OpenImageIO. Pixels go to and from the
// library in the file's own data type, so the library reads, decodes, encodes and compresses on its
// own threads; the conversion between that and the host's pixel format runs row by row on every
// core. Built as its own shared library so that only the commands that touch images load it.

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "command_line/dpx_pixel_bytes.h"
#include "command_line/image_alpha.h"
#include "command_line/image_channels.h"
#include "command_line/image_file_traits.h"
#include "command_line/image_files.h"
#include "command_line/image_output_spec.h"

namespace {

constexpr int kRowsPerTask = 8;

// Why the library made no writer for the file's name: the name is no format's it writes, or it
// is one and the writer could not be made, which under a shortage of memory it reports as the
// first (it swallows the writer's own failure to start its threads).
std::string NoWriterReason(const std::string& path) {
    OIIO::geterror();  // the library's own error, replaced by ours
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string formats, writers;
    OIIO::getattribute("extension_list", formats);  // "openexr:exr,sxr,mxr;tiff:tif,tiff,...;..."
    OIIO::getattribute("output_format_list", writers);
    const auto listed = [](const std::string& list, const std::string& word, char separator) {
        return (separator + list + separator).find(separator + word + separator) != std::string::npos;
    };
    std::size_t start = 0;
    while (!extension.empty() && start < formats.size()) {
        std::size_t end = formats.find(';', start);
        if (end == std::string::npos) end = formats.size();
        const std::string entry = formats.substr(start, end - start);
        const std::size_t colon = entry.find(':');
        if (colon != std::string::npos && listed(entry.substr(colon + 1), extension, ',') &&
            listed(writers, entry.substr(0, colon), ','))
            return "not enough memory for its writer";
        start = end + 1;
    }
    return "no image format for its name";
}

std::string FirstLine(std::string text) {
    if (const auto end = text.find('\n'); end != std::string::npos) text.resize(end);
    return text;
}

// Runs rows(first, end) over bands of the image's rows on every core.
template <class Rows>
void ForEachRowBand(int height, const Rows& rows) {
    tbb::parallel_for(tbb::blocked_range<int>(0, height, kRowsPerTask),
                      [&](const tbb::blocked_range<int>& band) { rows(band.begin(), band.end()); });
}

// Whether four channels of that type are laid out exactly as the frame's pixels (BGRA is not).
bool IsFrameLayout(OIIO::TypeDesc type, int channels, HostPixelFormat format) {
    return channels == 4 && format != HostPixelFormat::BGRA8 && type == SampleTypeOf(format);
}

// The file's samples as read: their type, the channels a pixel holds, and where red, green, blue
// and alpha (-1: none) lie among them.
struct SampleLayout {
    OIIO::TypeDesc type;
    int stride = 0;
    int red = 0, green = 1, blue = 2, alpha = 3;

    // Whether the samples are the frame's pixels as they stand.
    bool isFrameLayout(HostPixelFormat format) const {
        return IsFrameLayout(type, stride, format) && red == 0 && green == 1 && blue == 2 && alpha == 3;
    }
};

// Opens the file for reading with straight colour kept as it is stored (the library would
// otherwise associate it with alpha on some reads and not on others).
std::unique_ptr<OIIO::ImageInput> OpenForReading(const std::string& path) {
    OIIO::ImageSpec config;
    config.attribute("oiio:UnassociatedAlpha", 1);
    return OIIO::ImageInput::open(path, &config);
}

// The encoded file, written through a descriptor of ours rather than the library's own file
// handling, whose writers (PNG's among them) do not all report a failed write: every write here
// is checked, the first failure (a full disk, a file-size limit) is kept, and the close too.
class CheckedFileOutput final : public OIIO::Filesystem::IOProxy {
public:
    CheckedFileOutput(const std::string& path, int fd) : IOProxy(path, Write), fd_(fd) {}
    ~CheckedFileOutput() override { closeFile(); }

    const char* proxytype() const override { return "checkedfile"; }
    void close() override {}  // the file is closed, checked, by closeFile
    bool seek(int64_t offset) override {
        if (offset < 0) return false;
        m_pos = offset;
        return true;
    }
    size_t read(void* buf, size_t size) override {
        const size_t got = pread(buf, size, m_pos);
        m_pos += static_cast<int64_t>(got);
        return got;
    }
    size_t write(const void* buf, size_t size) override {
        const size_t put = pwrite(buf, size, m_pos);
        m_pos += static_cast<int64_t>(put);
        return put;
    }
    size_t pread(void* buf, size_t size, int64_t offset) override {
        size_t done = 0;
        while (done < size) {
            const ssize_t got = ::pread(fd_, static_cast<char*>(buf) + done, size - done, offset + done);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<size_t>(got);
        }
        return done;
    }
    size_t pwrite(const void* buf, size_t size, int64_t offset) override {
        size_t done = 0;
        while (done < size && failure_ == 0) {
            const ssize_t put = ::pwrite(fd_, static_cast<const char*>(buf) + done, size - done, offset + done);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0)
                failure_ = put < 0 ? errno : ENOSPC;
            else
                done += static_cast<size_t>(put);
        }
        return done;
    }
    size_t size() const override {
        struct stat st {};
        return ::fstat(fd_, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
    }

    // Closes the file; the errno of the first failed write or of the close, 0 when all went in.
    int closeFile() {
        if (fd_ >= 0) {
            if (::close(fd_) != 0 && failure_ == 0) failure_ = errno;
            fd_ = -1;
        }
        return failure_;
    }

private:
    int fd_;
    int failure_ = 0;
};

// Room for the samples of a whole image, left as it comes: they are all written next. Like a
// frame's, a large one asks for huge pages, which spares the kernel most of the faults of the
// first pass over it (the file read into it, or the conversion that fills it).
FrameBytes SampleBuffer(const OIIO::ImageSpec& spec, int channels, OIIO::TypeDesc type) {
    return FrameBytes(static_cast<std::size_t>(spec.width) * spec.height * channels * type.size());
}

// How a frame's colour is written: as it is, or associated with alpha, or made straight.
enum class AlphaConversion { None, Associate, Unassociate };

// The samples of `channels` channels of the file's type, from the frame: red, green, blue, alpha,
// the colour's association with alpha converted as `alpha` says.
FrameBytes FileSamplesOf(const HostFrame& frame, const OIIO::ImageSpec& spec, OIIO::TypeDesc type, int channels,
                         AlphaConversion alpha) {
    const int width = frame.width();
    const std::size_t rowBytes = static_cast<std::size_t>(width) * channels * type.size();
    FrameBytes samples = SampleBuffer(spec, channels, type);
    ForEachRowBand(frame.height(), [&](int first, int end) {
        std::vector<float> rgba(static_cast<std::size_t>(width) * 4);
        std::vector<float> picked(static_cast<std::size_t>(width) * channels);
        for (int y = first; y < end; ++y) {
            LoadPixelsAsRGBAFloat(frame.row(y), width, frame.format(), rgba.data());
            if (alpha == AlphaConversion::Associate) AssociateAlpha(rgba.data(), width);
            if (alpha == AlphaConversion::Unassociate) UnassociateAlpha(rgba.data(), width);
            if (channels != 4) {
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < channels; ++c) picked[x * channels + c] = rgba[x * 4 + c];
            }
            const float* from = channels == 4 ? rgba.data() : picked.data();
            OIIO::convert_pixel_values(OIIO::TypeDesc::FLOAT, from, type, samples.data() + rowBytes * y,
                                       width * channels);
        }
    });
    return samples;
}

// Rows [first, end) of the frame from samples laid out as `layout` says (`samples` holding row
// `first` first): grey is copied to red, green and blue, and alpha is 1 where the file has none.
void StoreFileRows(const unsigned char* samples, const SampleLayout& layout, int first, int end, HostFrame* frame) {
    const int width = frame->width();
    const int stride = layout.stride;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * stride * layout.type.size();
    std::vector<float> values(static_cast<std::size_t>(width) * stride);
    std::vector<float> rgba(static_cast<std::size_t>(width) * 4);
    for (int y = first; y < end; ++y) {
        OIIO::convert_pixel_values(layout.type, samples + rowBytes * (y - first), OIIO::TypeDesc::FLOAT, values.data(),
                                   width * stride);
        for (int x = 0; x < width; ++x) {
            const float* in = &values[static_cast<std::size_t>(x) * stride];
            float* out = &rgba[static_cast<std::size_t>(x) * 4];
            out[0] = in[layout.red];
            out[1] = in[layout.green];
            out[2] = in[layout.blue];
            out[3] = layout.alpha >= 0 ? in[layout.alpha] : 1.0f;
        }
        StorePixelsFromRGBAFloat(rgba.data(), width, frame->format(), frame->row(y));
    }
}

// The whole frame from a whole image of samples, on every core.
void StoreFileSamples(const unsigned char* samples, const SampleLayout& layout, HostFrame* frame) {
    const std::size_t rowBytes = static_cast<std::size_t>(frame->width()) * layout.stride * layout.type.size();
    ForEachRowBand(frame->height(),
                   [&](int first, int end) { StoreFileRows(samples + rowBytes * first, layout, first, end, frame); });
}

// Why a DPX file cannot hold the pixels its header declares (cut short, or a header claiming more
// than the file has); empty when it can, or when its header does not say.
std::string DpxShortfall(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    unsigned char header[kDpxHeaderBytes] = {};
    file.read(reinterpret_cast<char*>(header), sizeof header);
    const auto needed = DpxPixelDataEnd(header, static_cast<std::size_t>(file.gcount()));
    std::error_code ec;
    const std::uintmax_t length = std::filesystem::file_size(path, ec);
    if (!needed || ec || length >= *needed) return {};
    return "the file is cut short: its pixels need " + std::to_string(*needed) + " bytes and it has " +
           std::to_string(length);
}

// Rows a band of a banded read: whole strips of a TIFF (a strip is decoded whole), about a
// quarter of a megabyte of samples, at least 16 rows.
int BandRows(const OIIO::ImageSpec& spec, int stride, OIIO::TypeDesc type) {
    const std::size_t rowBytes = static_cast<std::size_t>(spec.width) * stride * type.size();
    const int wanted =
        static_cast<int>(std::max<std::size_t>(16, (std::size_t(1) << 18) / std::max<std::size_t>(rowBytes, 1)));
    const int strip = spec.get_int_attribute("tiff:RowsPerStrip", 1);
    if (strip <= 1) return std::min(wanted, spec.height);
    if (strip >= spec.height) return spec.height;
    return std::min((wanted + strip - 1) / strip * strip, spec.height);
}

// Reads a scanline file band by band on every core, each thread through a reader of its own that
// decodes on that thread only, and stores each band in the frame as soon as it is read. A band the
// reader fails on (or reports an error for) stops the rest, so a damaged file costs no more than
// the bands read before it; the frame's pages no band reached are never touched. Reading in bands
// also keeps each read of the library small, whatever the image's size. Returns the first error,
// empty when every band was read.
std::string ReadInBands(const std::string& path, const OIIO::ImageSpec& spec, int bandRows, const SampleLayout& layout,
                        HostFrame* frame) {
    const bool direct = layout.isFrameLayout(frame->format());
    const std::size_t rowBytes = static_cast<std::size_t>(spec.width) * layout.stride * layout.type.size();
    const int bands = (spec.height + bandRows - 1) / bandRows;
    tbb::enumerable_thread_specific<std::unique_ptr<OIIO::ImageInput>> readers;
    tbb::enumerable_thread_specific<std::vector<unsigned char>> buffers;
    std::atomic<bool> failed{false};
    std::mutex lock;
    std::string problem;
    const auto fail = [&](std::string why) {
        const std::lock_guard<std::mutex> guard(lock);
        if (problem.empty()) problem = std::move(why);
        failed = true;
    };
    tbb::parallel_for(tbb::blocked_range<int>(0, bands, 1), [&](const tbb::blocked_range<int>& range) {
        for (int band = range.begin(); band < range.end(); ++band) {
            if (failed) return;
            std::unique_ptr<OIIO::ImageInput>& reader = readers.local();
            if (!reader) {
                reader = OpenForReading(path);
                if (!reader) return fail(FirstLine(OIIO::geterror()));
                reader->threads(1);
            }
            const int first = band * bandRows, end = std::min(first + bandRows, spec.height);
            unsigned char* into = nullptr;
            if (direct) {
                into = frame->row(first);
            } else {
                std::vector<unsigned char>& buffer = buffers.local();
                buffer.resize(rowBytes * static_cast<std::size_t>(end - first));
                into = buffer.data();
            }
            const bool read = reader->read_native_scanlines(0, 0, spec.y + first, spec.y + end, spec.z, into);
            const std::string problems = reader->geterror();
            if (!read || !problems.empty()) return fail(problems.empty() ? "unreadable pixels" : FirstLine(problems));
            if (!direct) StoreFileRows(into, layout, first, end, frame);
        }
    });
    return problem;
}

class LibraryImageFiles final : public ImageFiles {
public:
    LibraryImageFiles() {
        // Under an address-space limit the library works on the calling threads only: its thread
        // pools (its own, the EXR codec's) do not survive a thread they fail to start, whose
        // stack the limit may refuse. The conversions still run on every core.
        struct rlimit limit {};
        if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
            OIIO::attribute("threads", 1);
            OIIO::attribute("exr_threads", -1);
        }
    }

    std::optional<ImageFile> read(const std::string& path, HostPixelFormat format, std::string* message) override {
        try {
            return readImage(path, format, message);
        } catch (const std::bad_alloc&) {
            *message = "cannot read image " + path + ": not enough memory for it";
        } catch (const std::length_error&) {
            *message = "cannot read image " + path + ": not enough memory for it";
        }
        return std::nullopt;
    }

    bool canWrite(const std::string& path, std::string* message) override {
        if (!OIIO::ImageOutput::create(path)) {
            *message = "cannot write image " + path + ": " + NoWriterReason(path);
            return false;
        }
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
            *message = "cannot write image " + path + ": no folder " + folder.string();
            return false;
        }
        return true;
    }

    bool write(const std::string& path, const std::string& into, const HostFrame& frame, const ImageFileTraits* source,
               const ImageWriteChoices& choices, std::string* message) override {
        try {
            return writeImage(path, into, frame, source, choices, message);
        } catch (const std::bad_alloc&) {
            *message = "cannot write image " + path + ": not enough memory for it";
        }
        return false;
    }

private:
    static std::optional<ImageFile> readImage(const std::string& path, HostPixelFormat format, std::string* message) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            *message = "cannot read image " + path + ": no such file";
            return std::nullopt;
        }
        auto input = OpenForReading(path);
        if (!input) {
            *message = "cannot read image " + path + ": " + FirstLine(OIIO::geterror());
            return std::nullopt;
        }
        const OIIO::ImageSpec& spec = input->spec();
        if (spec.width <= 0 || spec.height <= 0 || spec.nchannels <= 0 || spec.depth > 1) {
            *message = "cannot read image " + path + ": not a 2D image with pixels";
            return std::nullopt;
        }
        const std::string formatName = input->format_name();
        if (formatName == "dpx") {
            if (const std::string shortfall = DpxShortfall(path); !shortfall.empty()) {
                *message = "cannot read image " + path + ": " + shortfall;
                return std::nullopt;
            }
        }
        // The TIFF reader's own threads leave a damaged file's strips decoding into freed memory
        // when it gives up on one: it decodes on the calling thread only.
        if (formatName == "tiff") input->threads(1);

        const ImageChannels picked = PickImageChannels(spec);
        if (!picked.problem.empty()) {
            *message = "cannot read image " + path + ": " + picked.problem;
            return std::nullopt;
        }
        const bool straight = spec.get_int_attribute("oiio:UnassociatedAlpha") != 0;
        // Samples stay in the file's type (float where its channels differ), so the library only
        // decodes. Scanline files are read as they are stored, every channel, straight into memory
        // of ours; tiled ones through the library's whole-image read of the channels used.
        const bool native = spec.tile_width == 0 && spec.channelformats.empty();
        const int firstChannel = native ? 0 : picked.first();
        SampleLayout layout;
        layout.type = spec.channelformats.empty() ? spec.format : OIIO::TypeDesc::FLOAT;
        layout.stride = native ? spec.nchannels : picked.end() - firstChannel;
        layout.red = picked.red - firstChannel;
        layout.green = picked.green - firstChannel;
        layout.blue = picked.blue - firstChannel;
        layout.alpha = picked.alpha >= 0 ? picked.alpha - firstChannel : -1;
        const int stride = layout.stride;
        const OIIO::TypeDesc type = layout.type;
        HostFrame frame = HostFrame::uninitialised(spec.width, spec.height, format);
        std::string problem;
        if (native && (formatName == "tiff" || formatName == "dpx")) {
            input->close();
            problem = ReadInBands(path, spec, BandRows(spec, stride, type), layout, &frame);
        } else {
            const auto readInto = [&](void* samples) {
                return native ? input->read_native_scanlines(0, 0, spec.y, spec.y + spec.height, spec.z, samples)
                              : input->read_image(0, 0, firstChannel, picked.end(), type, samples);
            };
            // The TIFF reader reports a strip it could not read (a file cut short) as an error yet
            // answers success: any error at all fails the read, before anything is converted.
            const auto failure = [&](bool read) {
                const std::string problems = input->geterror();
                if (read && problems.empty()) return std::string();
                return problems.empty() ? std::string("unreadable pixels") : FirstLine(problems);
            };
            if (layout.isFrameLayout(format)) {
                problem = failure(readInto(frame.data()));
            } else {
                FrameBytes samples = SampleBuffer(spec, stride, type);
                problem = failure(readInto(samples.data()));
                if (problem.empty()) StoreFileSamples(samples.data(), layout, &frame);
            }
            input->close();
        }
        if (!problem.empty()) {
            *message = "cannot read image " + path + ": " + problem;
            return std::nullopt;
        }
        auto traits = std::make_shared<ImageFileTraits>();
        traits->spec = spec;
        traits->alpha = picked.alpha >= 0;
        traits->straightAlpha = traits->alpha && straight;
        const int channels = (picked.grey() ? 1 : 3) + (traits->alpha ? 1 : 0);
        return ImageFile{std::move(frame), channels, std::move(traits), picked.notice};
    }

    static bool writeImage(const std::string& path, const std::string& into, const HostFrame& frame,
                           const ImageFileTraits* source, const ImageWriteChoices& choices, std::string* message) {
        const auto failed = [&](const std::string& why) {
            *message = "cannot write image " + path + ": " + why;
            return false;
        };
        // Never through a link planted under the temporary's name. The file outlives the writer,
        // which may still write to it as it is destroyed.
        const int fd = ::open(into.c_str(), O_RDWR | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return failed(std::strerror(errno));
        CheckedFileOutput file(into, fd);
        auto output = OIIO::ImageOutput::create(path);
        if (!output) return failed(NoWriterReason(path));
        const auto fail = [&] {
            const std::string problems = output->geterror();
            return failed(problems.empty() ? "the write failed" : FirstLine(problems));
        };
        const bool throughProxy = output->supports("ioproxy");
        if (throughProxy) {
            output->set_ioproxy(&file);
        } else {
            file.closeFile();  // the library opens the file itself; its failures are its own to report
        }
        const OutputSpecChoice chosen = OutputSpecOf(frame, source, choices, *output);
        if (!output->open(into, chosen.spec)) return fail();
        // The format may have changed the data type to one it holds.
        const OIIO::ImageSpec& spec = output->spec();
        const OIIO::TypeDesc type = spec.channelformats.empty() ? spec.format : OIIO::TypeDesc::FLOAT;
        // The frame's colour is as its source held it (associated without a source).
        const bool frameStraight = source && source->straightAlpha;
        const AlphaConversion alpha = spec.nchannels != 4 || chosen.straightAlpha == frameStraight
                                          ? AlphaConversion::None
                                      : chosen.straightAlpha ? AlphaConversion::Unassociate
                                                             : AlphaConversion::Associate;
        bool written = false;
        if (IsFrameLayout(type, spec.nchannels, frame.format()) && alpha == AlphaConversion::None) {
            written = output->write_image(type, frame.row(0));
        } else {
            const FrameBytes samples = FileSamplesOf(frame, spec, type, spec.nchannels, alpha);
            written = output->write_image(type, samples.data());
        }
        // Unlike a read's, an error the writer records while answering success is about metadata the
        // format could not hold (a TIFF's Exif block): the pixels are written, as they are wanted.
        const bool closed = output->close();
        if (const int failure = throughProxy ? file.closeFile() : 0; failure != 0)
            return failed(std::strerror(failure));
        if (!written || !closed) return fail();
        return true;
    }
};

}  // namespace

extern "C" ImageFiles* HuevistaImageFiles() {
    static LibraryImageFiles files;
    return &files;
}
