#include "platform/backend/font_stream.h"

#include <fcntl.h>
#include <ft2build.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H

#include <cerrno>

namespace platform {

namespace {

// The stream and the file it reads, freed together when FreeType closes the stream.
struct FileStream {
    FT_StreamRec stream{};
    int fd = -1;
};

// FreeType's read: `count` bytes at `offset` into `buffer`, the bytes read returned; with a
// count of 0 it only asks whether the offset lies in the file (0 when it does).
unsigned long read_at(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                      unsigned long count) {
    if (count == 0) return offset <= stream->size ? 0 : 1;
    auto* file = static_cast<FileStream*>(stream->descriptor.pointer);
    unsigned long done = 0;
    while (done < count) {
        const ssize_t n =
            ::pread(file->fd, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<unsigned long>(n);
    }
    return done;
}

void close_stream(FT_Stream stream) {
    auto* file = static_cast<FileStream*>(stream->descriptor.pointer);
    if (!file) return;
    stream->descriptor.pointer = nullptr;
    ::close(file->fd);
    delete file;
}

}  // namespace

int open_streamed_face(FT_Library library, const std::string& path, long index, FT_Face* face) {
    *face = nullptr;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return FT_Err_Cannot_Open_Resource;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FT_Err_Cannot_Open_Resource;
    }
    auto* file = new FileStream;
    file->fd = fd;
    file->stream.size = static_cast<unsigned long>(st.st_size);
    file->stream.descriptor.pointer = file;
    file->stream.read = read_at;
    file->stream.close = close_stream;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &file->stream;
    // FreeType closes the stream (freeing `file`) when the face is done, and when it cannot be
    // opened.
    return FT_Open_Face(library, &args, index, face);
}

}  // namespace platform
