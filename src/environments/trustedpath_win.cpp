#include "environments/trustedpath_win.h"
#include "environments/trustwalk.h"
#include "language/shownname.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <string>

#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

// What lets another account put its own program in place of this one's.
static const ACCESS_MASK writeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD |
                                       DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                       GENERIC_ALL;
// What lets another account delete or rename a folder on the way, or what it holds, and
// so put another folder in its place.
static const ACCESS_MASK renameRights =
    DELETE | FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER | GENERIC_ALL;

// TrustedInstaller's service SID, S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464.
static bool isTrustedInstaller(PSID sid)
{
    static const DWORD parts[] = {80, 956008885, 3418522649, 1831038044, 1853292631, 2271478464};
    const SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    // The count is compared first, since the loop below may ask only for sub-authorities that the
    // SID has.
    if (*GetSidSubAuthorityCount(sid) != 6 ||
        memcmp(GetSidIdentifierAuthority(sid), &nt, sizeof nt) != 0)
        return false;
    for (DWORD i = 0; i < 6; ++i)
        if (*GetSidSubAuthority(sid, i) != parts[i])
            return false;
    return true;
}

// The owner is judged before the list. The sid in the result points into the owner or the list
// passed in, so it is valid only as long as they are.
AccessVerdict judgeAccess(PSID owner, PACL list, PSID user, bool administrator, AccessRole role)
{
    // A missing owner counts as foreign. The Administrators group is accepted as owner only when
    // the user's own token holds that group.
    if (role == AccessRole::Part &&
        (!owner || !(EqualSid(owner, user) || IsWellKnownSid(owner, WinLocalSystemSid) ||
                     isTrustedInstaller(owner) ||
                     (administrator && IsWellKnownSid(owner, WinBuiltinAdministratorsSid)))))
        return {AccessVerdict::ForeignOwner, owner};
    const ACCESS_MASK rights = role == AccessRole::Part ? writeRights : renameRights;
    const AccessVerdict::Kind kind = role == AccessRole::Part ? AccessVerdict::WritableByOthers
                                                              : AccessVerdict::RenamableByOthers;
    // The null sid tells the caller that the list is missing, not that a group was granted too
    // much. An empty list is different: it grants nothing, so the loop finds no entry and the
    // result is Trusted.
    if (!list)
        return {kind, nullptr};
    // Everyone, Authenticated Users, Users, every signed-in user; in order, as Windows
    // reads the entries: a right denied first is not granted later.
    const WELL_KNOWN_SID_TYPE everyone[] = {WinWorldSid, WinAuthenticatedUserSid,
                                            WinBuiltinUsersSid, WinInteractiveSid};
    const int groups = int(sizeof everyone / sizeof everyone[0]);
    // What earlier entries denied, kept for each group. Index 0 is Everyone, whose denial binds
    // the other groups too. The reverse does not hold: after a denial for Users, a grant to
    // Everyone still counts, since accounts outside Users keep the right.
    ACCESS_MASK denied[groups] = {};
    for (DWORD i = 0; i < list->AceCount; ++i) {
        ACE_HEADER *header = nullptr;
        // An inherit-only entry applies to what is created inside, not to the object that carries
        // it.
        if (!GetAce(list, i, reinterpret_cast<void **>(&header)) ||
            (header->AceFlags & INHERIT_ONLY_ACE) ||
            (header->AceType != ACCESS_ALLOWED_ACE_TYPE &&
             header->AceType != ACCESS_DENIED_ACE_TYPE))
            continue;
        // Both kinds lay out their mask and SID alike.
        const auto entry = reinterpret_cast<ACCESS_ALLOWED_ACE *>(header);
        const PSID sid = &entry->SidStart;
        for (int group = 0; group < groups; ++group) {
            if (!IsWellKnownSid(sid, everyone[group]))
                continue;
            // If Everyone is denied FILE_WRITE_DATA and Users is then granted just that, the mask
            // comes to 0 and the loop goes on. In the other order the grant is met first and
            // returned.
            if (header->AceType == ACCESS_DENIED_ACE_TYPE)
                denied[group] |= entry->Mask;
            else if (entry->Mask & rights & ~denied[group] & ~denied[0])
                return {kind, sid};
        }
    }
    return {};
}

QString exactPath(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    if (native.startsWith(QLatin1String("\\\\?\\")))
        return native;
    if (native.startsWith(QLatin1String("\\\\")))
        return QLatin1String("\\\\?\\UNC\\") + native.mid(2);
    if (native.size() < 3 || native.at(1) != QLatin1Char(':') || native.at(2) != QLatin1Char('\\'))
        return native;
    return QLatin1String("\\\\?\\") + native;
}

// Windows' path rules take a dot or a space from the end of a name, unless \\?\ turns
// them off.
static QString pathForCommand(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    for (const QString &name : native.split(QLatin1Char('\\')))
        if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
            return exactPath(native);
    return native;
}

QString cmdArgument(const QString &path)
{
    // A piece in double quotes, which keep spaces, & and the like from cmd. Backslashes
    // before a closing quote are doubled, as the program's own reading of its command line
    // would take one for an escaped quote.
    const auto quoted = [](QString piece) {
        int slashes = 0;
        while (slashes < piece.size() && piece.at(piece.size() - 1 - slashes) == QLatin1Char('\\'))
            ++slashes;
        piece.append(QString(slashes, QLatin1Char('\\')));
        return QLatin1Char('"') + piece + QLatin1Char('"');
    };
    // cmd reads %NAME% as a variable even in quotes. Each % stands outside them, so that
    // the text after it starts with a quote, which no variable's name does.
    QStringList pieces;
    for (const QString &piece : QDir::toNativeSeparators(path).split(QLatin1Char('%')))
        pieces << quoted(piece);
    return pieces.join(QLatin1Char('%'));
}

QString accessFixCommand(const QString &path, bool folder, const QString &userSid)
{
    const QString target = QStringLiteral("icacls ") + cmdArgument(pathForCommand(path));
    // Authenticated Users' Modify, which was the user's share of it.
    const QString grant = folder ? QStringLiteral(":(OI)(CI)M") : QStringLiteral(":M");
    return target + QStringLiteral(" /inheritance:d && ") + target + QStringLiteral(" /grant *") +
           userSid + grant + QStringLiteral(" && ") + target +
           QStringLiteral(" /remove:g *S-1-1-0 *S-1-5-11 *S-1-5-32-545 *S-1-5-4") +
           (folder ? QStringLiteral(" /t /c /q") : QStringLiteral(" /c /q"));
}

QString accessFixAdvice(const QString &path, bool folder, const QString &userSid, bool environment)
{
    const QString native = QDir::toNativeSeparators(path);
    // A console shows such a name otherwise than it is: nothing typed there names it.
    if (shownName(native) != native)
        return environment
                   ? QCoreApplication::translate(
                         "marvane",
                         "to keep the other accounts out of it and have the environment taken, "
                         "open its Properties in Explorer, then Security, Advanced: disable "
                         "inheritance, keeping the entries, give yourself Modify and remove "
                         "Everyone, Authenticated Users, Users and INTERACTIVE (no command typed "
                         "in a console can name it)")
                   : QCoreApplication::translate(
                         "marvane",
                         "to keep the other accounts out of it, open its Properties in Explorer, "
                         "then Security, Advanced: disable inheritance, keeping the entries, give "
                         "yourself Modify and remove Everyone, Authenticated Users, Users and "
                         "INTERACTIVE (no command typed in a console can name it)");
    const QString command = accessFixCommand(path, folder, userSid);
    // With delayed expansion on (cmd /v:on, or the registry's DelayedExpansion), cmd takes
    // a ! even inside quotes for a variable's; no quoting keeps it under both settings.
    if (native.contains(QLatin1Char('!')))
        return (environment
                    ? QCoreApplication::translate("marvane",
                                                  "to keep the other accounts out of it and have "
                                                  "the environment taken, start cmd /d /v:off in "
                                                  "a console and run there: %1")
                    : QCoreApplication::translate("marvane",
                                                  "to keep the other accounts out of it, start "
                                                  "cmd /d /v:off in a console and run there: %1"))
            .arg(command);
    return (environment
                ? QCoreApplication::translate("marvane",
                                              "to keep the other accounts out of it and have the "
                                              "environment taken, run in a console: %1")
                : QCoreApplication::translate("marvane",
                                              "to keep the other accounts out of it, run in a "
                                              "console: %1"))
        .arg(command);
}

static QString sidText(PSID sid)
{
    wchar_t *text = nullptr;
    if (!sid || !ConvertSidToStringSidW(sid, &text))
        return QString();
    const QString result = QString::fromWCharArray(text);
    LocalFree(text);
    return result;
}

static QString accountName(PSID sid)
{
    wchar_t name[256];
    wchar_t domain[256];
    DWORD nameSize = 256;
    DWORD domainSize = 256;
    SID_NAME_USE use;
    if (LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use))
        return domainSize ? QString::fromWCharArray(domain) + QLatin1Char('\\') +
                                QString::fromWCharArray(name)
                          : QString::fromWCharArray(name);
    return sidText(sid);
}

namespace {
// The account that runs the program, which does not change while it runs.
struct User
{
    User()
    {
        HANDLE token;
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
            DWORD size = sizeof buffer;
            // sid points into this object's own buffer, so a copied User would point into the
            // other one. It stays null on failure, and judge then refuses.
            if (GetTokenInformation(token, TokenUser, buffer, size, &size))
                sid = reinterpret_cast<TOKEN_USER *>(buffer)->User.Sid;
            CloseHandle(token);
        }
        // As Git does: an elevated administrator's token holds the group; a filtered one
        // only for denying.
        BYTE group[SECURITY_MAX_SID_SIZE];
        DWORD size = sizeof group;
        BOOL member = FALSE;
        // Stays false when either call fails, which makes things owned by the Administrators group
        // foreign.
        administrator = CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, group, &size) &&
                        CheckTokenMembership(nullptr, group, &member) && member;
    }
    // Room for the structure and the longest SID, which is written behind it; aligned for the
    // pointer that the structure holds.
    alignas(8) BYTE buffer[SECURITY_MAX_SID_SIZE + sizeof(TOKEN_USER)];
    PSID sid = nullptr;
    bool administrator = false;
};

struct Security
{
    explicit Security(const QString &path)
    {
        const QString native = exactPath(path);
        error =
            GetNamedSecurityInfoW(reinterpret_cast<const wchar_t *>(native.utf16()), SE_FILE_OBJECT,
                                  OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                                  nullptr, &list, nullptr, &descriptor);
    }
    // Of what a handle holds open: the link itself, or the folder that the way is in.
    explicit Security(HANDLE handle)
    {
        error = GetSecurityInfo(handle, SE_FILE_OBJECT,
                                OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                                nullptr, &list, nullptr, &descriptor);
    }
    ~Security() { LocalFree(descriptor); }
    Security(const Security &) = delete;
    Security &operator=(const Security &) = delete;

    DWORD error = 0;
    PSID owner = nullptr;
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
};

class Handle
{
public:
    Handle() = default;
    ~Handle() { reset(); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    // The entry itself: a junction or symbolic link is opened, not followed.
    DWORD open(const QString &path)
    {
        reset(CreateFileW(reinterpret_cast<const wchar_t *>(exactPath(path).utf16()),
                          READ_CONTROL | FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                          nullptr));
        return handle == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    }
    void reset(HANDLE other = INVALID_HANDLE_VALUE)
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        handle = other;
    }
    void take(Handle &other)
    {
        reset(other.handle);
        other.handle = INVALID_HANDLE_VALUE;
    }
    HANDLE handle = INVALID_HANDLE_VALUE;
};

// The reparse data of a junction or a symbolic link, as FSCTL_GET_REPARSE_POINT gives it.
struct ReparseData
{
    // These fields take 16 bytes. The offsets and lengths count bytes, and the offsets start at
    // the names, not at the start of the buffer.
    DWORD tag;
    WORD dataLength;
    WORD reserved;
    WORD substituteOffset;
    WORD substituteLength;
    WORD printOffset;
    WORD printLength;
    // A symbolic link's flags follow; then, as for a junction, the names.
};
const DWORD relativeLink = 1; // SYMLINK_FLAG_RELATIVE

// What a junction or symbolic link leads to, in Qt's form; relative for a relative link.
// Empty when it cannot be read.
QString linkTarget(HANDLE link, DWORD tag)
{
    alignas(8) BYTE buffer[MAXIMUM_REPARSE_DATA_BUFFER_SIZE];
    DWORD size = 0;
    if (!DeviceIoControl(link, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer, sizeof buffer, &size,
                         nullptr) ||
        size < sizeof(ReparseData))
        return QString();
    const auto data = reinterpret_cast<const ReparseData *>(buffer);
    const DWORD header = 8; // tag, length, reserved
    // The names begin at byte 16 for a junction and at byte 20 for a symbolic link, whose four
    // bytes of flags come first. The size is checked again before those flags are read.
    DWORD names = sizeof(ReparseData);
    bool relative = false;
    if (tag == IO_REPARSE_TAG_SYMLINK) {
        if (size < names + sizeof(DWORD))
            return QString();
        relative = *reinterpret_cast<const DWORD *>(buffer + names) & relativeLink;
        names += sizeof(DWORD);
    }
    // size is at least names here, so the subtraction cannot wrap. The first test keeps the target
    // within the bytes received; the second does so for the declared length, which leaves out the
    // first 8 bytes.
    if (DWORD(data->substituteOffset) + data->substituteLength > size - names ||
        header + data->dataLength > size)
        return QString();
    QString target = QString::fromWCharArray(
        reinterpret_cast<const wchar_t *>(buffer + names + data->substituteOffset),
        data->substituteLength / sizeof(wchar_t));
    if (relative)
        return QDir::fromNativeSeparators(target);
    // \??\C:\x, \??\UNC\server\share\x
    if (target.startsWith(QLatin1String("\\??\\UNC\\")))
        target = QLatin1String("\\\\") + target.mid(8);
    else if (target.startsWith(QLatin1String("\\??\\")))
        target = target.mid(4);
    // The two forms come out as C:/x and //server/share/x. The UNC prefix has to be tried first,
    // since the shorter one matches it as well.
    return QDir::fromNativeSeparators(target);
}

// A path's root (C: or //server/share) and the names after it.
QString splitRoot(const QString &path, TrustWalk::Names *names)
{
    QStringList parts = path.split(QLatin1Char('/'));
    QString root;
    if (path.startsWith(QLatin1String("//"))) {
        root = QLatin1String("//") + parts.value(2) + QLatin1Char('/') + parts.value(3);
        parts = parts.mid(4);
    } else {
        root = parts.value(0);
        parts = parts.mid(1);
    }
    *names = TrustWalk::parts(parts.join(QLatin1Char('/')));
    return root;
}

// Built on the first call and kept in place from then on, so the sid inside it stays valid for
// later calls.
const User &currentUser()
{
    static const User user;
    return user;
}
} // namespace

static QString cannotExamine(DWORD error)
{
    return QCoreApplication::translate("marvane", "cannot be examined (error %1)")
        .arg(QString::number(error));
}

// The broad groups may change `path`: the user can keep them out of a folder or file of
// the user's own (`fix` says how for any folder), not out of a drive's root or another
// account's.
static QString advise(const QString &path, PSID owner, bool folder, bool isRoot, QString *fix)
{
    const User &user = currentUser();
    if (!isRoot && owner && EqualSid(owner, user.sid)) {
        *fix = accessFixAdvice(path, folder, sidText(user.sid), false);
        return accessFixAdvice(path, folder, sidText(user.sid));
    }
    return QCoreApplication::translate(
        "marvane", "it is not your own folder: move the environment to a folder of your own, "
                   "such as one in your profile");
}

struct TrustWalk::Held
{
    Handle folder;
    Handle part;
    FILE_ATTRIBUTE_TAG_INFO info{};
};

const int TrustWalk::linkLimit = 63;

QString TrustWalk::tooManyLinks()
{
    return cannotExamine(ERROR_CANT_RESOLVE_FILENAME);
}

QString TrustWalk::text(const Name &step)
{
    return step;
}

// A root is opened as C:/, which C: alone is not.
static QString folderPath(const QString &root, const QString &done)
{
    return done == root ? done + QLatin1Char('/') : done;
}

// Each time by its name, as Windows resolves the way now.
bool TrustWalk::openFolder(Reach reach)
{
    if (reach == Reach::Start && !currentUser().sid)
        return because(QCoreApplication::translate("marvane", "cannot be examined (no user)"));
    const DWORD error = held.folder.open(folderPath(root, done));
    if (error != ERROR_SUCCESS)
        return because(cannotExamine(error));
    return true;
}

bool TrustWalk::judgeFolder()
{
    const Security security(held.folder.handle);
    if (security.error != ERROR_SUCCESS)
        return because(cannotExamine(security.error));
    const User &user = currentUser();
    const AccessVerdict verdict = judgeAccess(security.owner, security.list, user.sid,
                                              user.administrator, AccessRole::Folder);
    if (verdict.kind == AccessVerdict::Trusted)
        return true;
    const QString reason =
        verdict.sid
            ? QCoreApplication::translate("marvane", "lets %1 delete or rename it or what it holds")
                  .arg(shownName(accountName(verdict.sid)))
            : QCoreApplication::translate("marvane",
                                          "has no access list, so anyone may rename what it holds");
    QString fix;
    const QString advice = advise(folderPath(root, done), security.owner, true, done == root, &fix);
    return because(reason, advice, fix);
}

// By its whole path, as Windows resolves it.
TrustWalk::Found TrustWalk::openPart(const Name &, const Name &here)
{
    const DWORD error = held.part.open(here);
    // A name that Windows cannot give a file (a quote, say) is not there either.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
        error == ERROR_DIRECTORY || error == ERROR_INVALID_NAME)
        return Found::Missing;
    if (error != ERROR_SUCCESS) {
        because(cannotExamine(error));
        return Found::Refused;
    }
    if (!GetFileInformationByHandleEx(held.part.handle, FileAttributeTagInfo, &held.info,
                                      sizeof held.info)) {
        because(cannotExamine(GetLastError()));
        return Found::Refused;
    }
    return Found::Part;
}

bool TrustWalk::partIsLink() const
{
    return (held.info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           (held.info.ReparseTag == IO_REPARSE_TAG_SYMLINK ||
            held.info.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT);
}

// Anyone who may write to a link may point it elsewhere.
bool TrustWalk::judgeLink()
{
    const Security security(held.part.handle);
    if (security.error != ERROR_SUCCESS)
        return because(cannotExamine(security.error));
    const User &user = currentUser();
    const AccessVerdict verdict =
        judgeAccess(security.owner, security.list, user.sid, user.administrator, AccessRole::Part);
    if (verdict.kind == AccessVerdict::Trusted)
        return true;
    if (verdict.kind == AccessVerdict::ForeignOwner)
        return becauseLink(
            QCoreApplication::translate("marvane",
                                        "a link made by %1, who may point it elsewhere at any time")
                .arg(shownName(accountName(verdict.sid))));
    if (verdict.sid)
        return becauseLink(
            QCoreApplication::translate("marvane", "a link that %1 may point elsewhere at any time")
                .arg(shownName(accountName(verdict.sid))));
    return becauseLink(QCoreApplication::translate(
        "marvane", "a link that anyone may point elsewhere at any time"));
}

bool TrustWalk::readLink(Names &leadsTo)
{
    const QString target = linkTarget(held.part.handle, held.info.ReparseTag);
    if (target.isEmpty())
        return because(cannotExamine(GetLastError()));
    const bool drive = target.size() > 1 && target.at(1) == QLatin1Char(':');
    if (drive || target.startsWith(QLatin1String("//"))) {
        root = splitRoot(QDir::cleanPath(target), &leadsTo);
        done = root;
        return true;
    }
    // Relative to the link's folder, or to the root of its drive.
    if (target.startsWith(QLatin1Char('/')))
        done = root;
    leadsTo = parts(target);
    return true;
}

void TrustWalk::enterPart()
{
    held.folder.take(held.part);
}

bool TrustWalk::judgeFile(QString &path, QString &owner)
{
    const Security security(held.folder.handle);
    path = folderPath(root, done);
    if (security.error != ERROR_SUCCESS)
        return because(cannotExamine(security.error));
    owner = security.owner ? accountName(security.owner) : QString();
    const User &user = currentUser();
    const AccessVerdict verdict =
        judgeAccess(security.owner, security.list, user.sid, user.administrator);
    if (verdict.kind == AccessVerdict::ForeignOwner)
        return because(
            QCoreApplication::translate("marvane", "belongs to %1, neither you nor the system")
                .arg(shownName(accountName(verdict.sid))));
    if (verdict.kind != AccessVerdict::WritableByOthers)
        return true;
    const DWORD attributes =
        GetFileAttributesW(reinterpret_cast<const wchar_t *>(exactPath(path).utf16()));
    const QString reason = verdict.sid
                               ? QCoreApplication::translate("marvane", "is writable by %1")
                                     .arg(shownName(accountName(verdict.sid)))
                               : QCoreApplication::translate(
                                     "marvane", "has no access list, so everyone may write to it");
    const bool folder =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    QString fix;
    const QString advice = advise(path, security.owner, folder, done == root, &fix);
    return because(reason, advice, fix);
}

// `path` as Windows makes it when a program uses it: absolute, without . and .., and
// without what its rules take from the names (a dot ending a folder's name; dots and
// spaces ending the last). Each part of it is then examined exactly as named.
static QString resolvedPath(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    const auto name = reinterpret_cast<const wchar_t *>(native.utf16());
    std::wstring full(MAX_PATH, L'\0');
    DWORD size = GetFullPathNameW(name, DWORD(full.size()), &full[0], nullptr);
    if (size >= full.size()) {
        full.resize(size);
        size = GetFullPathNameW(name, DWORD(full.size()), &full[0], nullptr);
    }
    if (size == 0 || size >= full.size())
        return QDir::cleanPath(QDir::fromNativeSeparators(QFileInfo(path).absoluteFilePath()));
    QString resolved = QString::fromWCharArray(full.c_str(), int(size));
    if (resolved.startsWith(QLatin1String("\\\\?\\UNC\\")))
        resolved = QLatin1String("\\\\") + resolved.mid(8);
    else if (resolved.startsWith(QLatin1String("\\\\?\\")))
        resolved = resolved.mid(4);
    return QDir::fromNativeSeparators(resolved);
}

TrustedPath judgePath(const QString &path)
{
    TrustWalk::Names todo;
    const QString root = splitRoot(resolvedPath(path), &todo);
    TrustWalk::Held held;
    return TrustWalk(held, root, root).walk(todo);
}

TrustedPath judgePath(const TrustedPath &folder, const QString &name)
{
    TrustWalk::Names ignored;
    const QString root = splitRoot(folder.path, &ignored);
    QString done = folder.path;
    if (done.endsWith(QLatin1Char('/')))
        done.chop(1);
    TrustWalk::Held held;
    return TrustWalk(held, root, done).walk(TrustWalk::parts(QDir::fromNativeSeparators(name)));
}

// Empty when the security data cannot be read or names no owner.
QString ownerName(const QString &path)
{
    const Security security(path);
    return security.error == ERROR_SUCCESS && security.owner ? accountName(security.owner)
                                                             : QString();
}
