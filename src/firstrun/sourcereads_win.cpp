/*
 * Reads a whole file on Windows once its open handle has shown it to be a plain disk file within
 * the limit, and judgeAccess has taken its owner and access list. The checks and the read share
 * one handle, so a path that comes to name another file meanwhile changes nothing.
 */
#include "environments/trustedpath_win.h"
#include "firstrun/sourcereads.h"

#include <QFile>

#include <aclapi.h>
#include <windows.h>

// The account that runs us, as its SID.
static PSID userSid()
{
    // Worked out at the first call and kept, even when empty; the pointer returned leads into this
    // array, so callers must not free it.
    static QByteArray sid = [] {
        QByteArray bytes;
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
            return bytes;
        DWORD size = 0;
        // Without a buffer this call fails, but it reports the size needed.
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        QByteArray user(int(size), '\0');
        if (size && GetTokenInformation(token, TokenUser, user.data(), size, &size)) {
            // The SID lies inside `user`, which goes away with this lambda, so its bytes are
            // copied.
            const PSID found = reinterpret_cast<TOKEN_USER *>(user.data())->User.Sid;
            bytes = QByteArray(static_cast<const char *>(found), int(GetLengthSid(found)));
        }
        CloseHandle(token);
        return bytes;
    }();
    return sid.isEmpty() ? nullptr : sid.data();
}

bool readOwnFile(const QString &path, qint64 limit, QByteArray *bytes)
{
    bytes->clear();
    // A link is opened as itself, and is no regular file.
    const HANDLE file =
        CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), GENERIC_READ | READ_CONTROL,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    LARGE_INTEGER size;
    bool ok =
        GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
        !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
        GetFileSizeEx(file, &size) && size.QuadPart <= limit;
    PSID owner = nullptr;
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (ok)
        ok = GetSecurityInfo(file, SE_FILE_OBJECT,
                             OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                             nullptr, &list, nullptr, &descriptor) == ERROR_SUCCESS &&
             userSid() && judgeAccess(owner, list, userSid(), false).kind == AccessVerdict::Trusted;
    // `owner` and `list` point into the descriptor, so it is freed only after they are judged.
    if (descriptor)
        LocalFree(descriptor);
    if (ok) {
        bytes->resize(int(size.QuadPart));
        DWORD done = 0;
        qint64 at = 0;
        while (ok && at < size.QuadPart) {
            // Zero bytes before the size is reached means that the file shrank: a failure, which
            // also keeps the loop from running forever.
            ok = ReadFile(file, bytes->data() + at, DWORD(size.QuadPart - at), &done, nullptr) &&
                 done > 0;
            at += done;
        }
    }
    CloseHandle(file);
    if (!ok)
        bytes->clear();
    return ok;
}
