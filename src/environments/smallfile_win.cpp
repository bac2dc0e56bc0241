#include "environments/smallfile.h"
#include "environments/trustedpath.h"

#include <QDir>

#include <windows.h>

namespace {
// The entry itself: a junction or symbolic link is opened, not followed, unless `follow`.
class File
{
public:
    explicit File(const QString &path, bool follow = false)
        : handle(CreateFileW(
              reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
              GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
              OPEN_EXISTING, follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT, nullptr)),
          error(handle == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS)
    {
    }
    ~File()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    File(const File &) = delete;
    File &operator=(const File &) = delete;
    bool missing() const { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }
    // A disk file, not a folder; `reparse` its reparse tag, 0 for none.
    bool diskFile(DWORD *reparse) const
    {
        FILE_ATTRIBUTE_TAG_INFO info{};
        if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK ||
            !GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info) ||
            (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return false;
        *reparse = (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? info.ReparseTag : 0;
        return true;
    }
    bool sameAs(const File &other) const
    {
        BY_HANDLE_FILE_INFORMATION mine, theirs;
        return GetFileInformationByHandle(handle, &mine) &&
               GetFileInformationByHandle(other.handle, &theirs) &&
               mine.dwVolumeSerialNumber == theirs.dwVolumeSerialNumber &&
               mine.nFileIndexHigh == theirs.nFileIndexHigh &&
               mine.nFileIndexLow == theirs.nFileIndexLow;
    }
    HANDLE handle;
    DWORD error;
};
} // namespace

static SmallFile read(const File &file, qint64 limit)
{
    FILE_STANDARD_INFO standard{};
    if (!GetFileInformationByHandleEx(file.handle, FileStandardInfo, &standard, sizeof standard))
        return SmallFile{SmallFile::Refused, QByteArray()};
    return readOpenedFile(standard.EndOfFile.QuadPart, limit, [&file](char *into, qint64 most) {
        DWORD got = 0;
        return ReadFile(file.handle, into, DWORD(most), &got, nullptr) ? qint64(got) : qint64(-1);
    });
}

SmallFile readSmallFile(const QString &path, qint64 limit)
{
    SmallFile result;
    const File file(path);
    if (file.missing())
        return result;
    result.state = SmallFile::Refused;
    DWORD reparse = 0;
    if (!file.diskFile(&reparse))
        return result;
    if (!reparse)
        return read(file, limit);
    // A symbolic link, a junction and the like name another file.
    if (IsReparseTagNameSurrogate(reparse)) {
        // A link: followed to where judgePath found that it leads, if it was taken.
        const TrustedPath judged = judgePath(path);
        if (judged.path.isEmpty() || judged.onTheWay) {
            if (judged.verdict == TrustedPath::Missing)
                result.state = SmallFile::Missing;
            return result;
        }
        const File target(judged.path);
        if (!target.diskFile(&reparse) || reparse)
            return result;
        return read(target, limit);
    }
    // Another kind (a file that a cloud service keeps, say) is read through its filter, as
    // any program reads it, and must still be the file that was judged.
    const File opened(path, true);
    if (!opened.diskFile(&reparse) || !opened.sameAs(file))
        return result;
    return read(opened, limit);
}
