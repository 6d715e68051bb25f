// A font face read through a stream: FreeType reads the parts of the file it needs (its tables,
// then each glyph as it is drawn) with pread, into buffers of their size, instead of mapping or
// reading the whole file. Where a file lives in memory already and mapping it copies it whole
// into the program's own memory (the web build's in-memory files), this keeps one copy of it: a
// colour emoji face is megabytes, of which a line needs a few glyphs.
#pragma once

#include <string>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace platform {

// Opens the face `index` of the file at `path` as FT_New_Face does, read through a stream that
// FT_Done_Face closes. Returns FreeType's error (0 on success; the face is then in *face).
int open_streamed_face(FT_LibraryRec_* library, const std::string& path, long index,
                       FT_FaceRec_** face);

}  // namespace platform
