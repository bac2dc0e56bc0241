/*
 * Reads a path's owner and access list into a Security, judges them in judgeAccess against the
 * account running the program, and words the verdict as a clause. judgeAccess touches no file, so
 * it can be given hand-made SIDs and lists. The SIDs in a verdict are not copies: they point into
 * what the caller passed, here the descriptor that Security frees. A Security must therefore
 * outlive each use of its verdict.
 */
#include "trustedpath.h"

#include <QDir>

#include <aclapi.h>
#include <sddl.h>

// What lets another account put its own program in place of this one's.
static const ACCESS_MASK writeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD |
                                       DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                       GENERIC_ALL;

// TrustedInstaller's service SID, S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464.
static bool isTrustedInstaller(PSID sid)
{
    static const DWORD parts[] = {80, 956008885, 3418522649, 1831038044, 1853292631, 2271478464};
    const SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    // The count comes first: the loop below reads six sub-authorities, which a shorter SID does
    // not have.
    if (*GetSidSubAuthorityCount(sid) != 6 ||
        memcmp(GetSidIdentifierAuthority(sid), &nt, sizeof nt) != 0)
        return false;
    for (DWORD i = 0; i < 6; ++i)
        if (*GetSidSubAuthority(sid, i) != parts[i])
            return false;
    return true;
}

AccessVerdict judgeAccess(PSID owner, PACL list, PSID user, bool administrator)
{
    // The Administrators group counts as the system only for a member: the same file passes for an
    // elevated administrator and is a ForeignOwner for an ordinary user.
    if (!owner || !(EqualSid(owner, user) || IsWellKnownSid(owner, WinLocalSystemSid) ||
                    isTrustedInstaller(owner) ||
                    (administrator && IsWellKnownSid(owner, WinBuiltinAdministratorsSid))))
        return {AccessVerdict::ForeignOwner, owner};
    // A null list is not an empty one: an empty list has no entries, grants nothing and falls
    // through to Trusted.
    if (!list)
        return {AccessVerdict::WritableByOthers, nullptr};
    // Everyone, Authenticated Users, Users; in order, as Windows reads the entries: a
    // right denied first is not granted later.
    const WELL_KNOWN_SID_TYPE everyone[] = {WinWorldSid, WinAuthenticatedUserSid,
                                            WinBuiltinUsersSid};
    // Rights denied so far, one mask per group above. After a denial of FILE_WRITE_DATA to
    // Everyone, a later grant of it to Users leaves no bits and passes; with the grant first, the
    // loop returns at once.
    ACCESS_MASK denied[3] = {0, 0, 0};
    for (DWORD i = 0; i < list->AceCount; ++i) {
        ACE_HEADER *header = nullptr;
        if (!GetAce(list, i, reinterpret_cast<void **>(&header)) ||
            (header->AceFlags & INHERIT_ONLY_ACE) ||
            (header->AceType != ACCESS_ALLOWED_ACE_TYPE &&
             header->AceType != ACCESS_DENIED_ACE_TYPE))
            continue;
        // Both kinds lay out their mask and SID alike.
        const auto entry = reinterpret_cast<ACCESS_ALLOWED_ACE *>(header);
        const PSID sid = &entry->SidStart;
        for (int group = 0; group < 3; ++group) {
            if (!IsWellKnownSid(sid, everyone[group]))
                continue;
            if (header->AceType == ACCESS_DENIED_ACE_TYPE)
                denied[group] |= entry->Mask;
            else if (entry->Mask & writeRights & ~denied[group] & ~denied[0])
                return {AccessVerdict::WritableByOthers, sid};
        }
    }
    return {};
}

static QString accountName(PSID sid)
{
    wchar_t name[256];
    wchar_t domain[256];
    DWORD nameSize = 256;
    DWORD domainSize = 256;
    SID_NAME_USE use;
    // On success domainSize is the length without the terminator, so 0 means no domain and the
    // backslash is left out. A SID that cannot be resolved, such as a deleted account's, is shown
    // in its S-1-... form instead.
    if (LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use))
        return domainSize ? QString::fromWCharArray(domain) + QLatin1Char('\\') +
                                QString::fromWCharArray(name)
                          : QString::fromWCharArray(name);
    wchar_t *text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text))
        return QString();
    const QString result = QString::fromWCharArray(text);
    LocalFree(text);
    return result;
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
            if (GetTokenInformation(token, TokenUser, buffer, size, &size))
                sid = reinterpret_cast<TOKEN_USER *>(buffer)->User.Sid;
            CloseHandle(token);
        }
        // As Git does: an elevated administrator's token holds the group; a filtered one
        // only for denying.
        BYTE group[SECURITY_MAX_SID_SIZE];
        DWORD size = sizeof group;
        BOOL member = FALSE;
        // A failure of either call leaves this false, the stricter answer.
        administrator = CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, group, &size) &&
                        CheckTokenMembership(nullptr, group, &member) && member;
    }
    // Room for the TOKEN_USER and for the SID that Windows writes behind it in the same block.
    alignas(8) BYTE buffer[SECURITY_MAX_SID_SIZE + sizeof(TOKEN_USER)];
    PSID sid = nullptr;
    bool administrator = false;
};

struct Security
{
    explicit Security(const QString &path)
    {
        const QString native = QDir::toNativeSeparators(path);
        error =
            GetNamedSecurityInfoW(reinterpret_cast<const wchar_t *>(native.utf16()), SE_FILE_OBJECT,
                                  OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                                  nullptr, &list, nullptr, &descriptor);
    }
    // owner and list point into the descriptor, so this one call releases all three; after a
    // failed read it is null, which LocalFree accepts.
    ~Security() { LocalFree(descriptor); }
    Security(const Security &) = delete;
    Security &operator=(const Security &) = delete;

    DWORD error = 0;
    PSID owner = nullptr;
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
};
} // namespace

QString untrustedReason(const QString &path)
{
    const Security security(path);
    if (security.error == ERROR_FILE_NOT_FOUND || security.error == ERROR_PATH_NOT_FOUND)
        return QString();
    if (security.error != ERROR_SUCCESS)
        return QLatin1String("cannot be examined (error ") + QString::number(security.error) +
               QLatin1Char(')');
    // Built on the first call that gets this far, then kept for the life of the program.
    static const User user;
    if (!user.sid)
        return QStringLiteral("cannot be examined (no user)");
    const AccessVerdict verdict =
        judgeAccess(security.owner, security.list, user.sid, user.administrator);
    if (verdict.kind == AccessVerdict::ForeignOwner)
        return QLatin1String("belongs to ") + accountName(verdict.sid) +
               QLatin1String(", neither you nor the system");
    // A null SID here stands for the missing list, which has no group to name.
    if (verdict.kind == AccessVerdict::WritableByOthers)
        return verdict.sid ? QLatin1String("is writable by ") + accountName(verdict.sid)
                           : QStringLiteral("has no access list, so everyone may write to it");
    return QString();
}

QString ownerName(const QString &path)
{
    const Security security(path);
    return security.error == ERROR_SUCCESS && security.owner ? accountName(security.owner)
                                                             : QString();
}
