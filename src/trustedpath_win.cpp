#include "trustedpath.h"

#include <QDir>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

static const QString systemSid = QStringLiteral("S-1-5-18");
static const QString trustedInstallerSid =
    QStringLiteral("S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464");
static const QString administratorsSid = QStringLiteral("S-1-5-32-544");
// Everyone, Authenticated Users, Users.
static const QString everyoneSids[] = {QStringLiteral("S-1-1-0"), QStringLiteral("S-1-5-11"),
                                       QStringLiteral("S-1-5-32-545")};

// What lets another account put its own program in place of this one's.
static const unsigned long writeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD |
                                         DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                         GENERIC_ALL;

AccessVerdict judgeAccess(const QString &ownerSid, const QList<AccessEntry> *accessList,
                          const QString &userSid, bool administrator)
{
    const bool ownOwner = ownerSid == userSid || ownerSid == systemSid ||
                          ownerSid == trustedInstallerSid ||
                          (administrator && ownerSid == administratorsSid);
    if (!ownOwner)
        return {AccessVerdict::ForeignOwner, ownerSid};
    if (!accessList)
        return {AccessVerdict::WritableByOthers, everyoneSids[0]};
    // In order, as Windows reads them: a right denied first is not granted later.
    unsigned long denied[3] = {0, 0, 0};
    for (const AccessEntry &entry : *accessList) {
        if (entry.inheritOnly)
            continue;
        for (int i = 0; i < 3; ++i) {
            if (entry.sid != everyoneSids[i])
                continue;
            if (!entry.allowed)
                denied[i] |= entry.mask;
            else if (entry.mask & writeRights & ~denied[i] & ~denied[0])
                return {AccessVerdict::WritableByOthers, entry.sid};
        }
    }
    return {AccessVerdict::Trusted, QString()};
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

static QString accountName(const QString &sidString)
{
    PSID sid = nullptr;
    if (!ConvertStringSidToSidW(reinterpret_cast<const wchar_t *>(sidString.utf16()), &sid))
        return sidString;
    wchar_t name[256];
    wchar_t domain[256];
    DWORD nameSize = 256;
    DWORD domainSize = 256;
    SID_NAME_USE use;
    QString result = sidString;
    if (LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use))
        result = domainSize ? QString::fromWCharArray(domain) + QLatin1Char('\\') +
                                  QString::fromWCharArray(name)
                            : QString::fromWCharArray(name);
    LocalFree(sid);
    return result;
}

static QString currentUserSid()
{
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return QString();
    QByteArray buffer(512, '\0');
    DWORD size = 0;
    QString result;
    if (GetTokenInformation(token, TokenUser, buffer.data(), DWORD(buffer.size()), &size))
        result = sidText(reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid);
    CloseHandle(token);
    return result;
}

// As Git does: an elevated administrator's token holds the group; a filtered one only
// for denying.
static bool isAdministrator()
{
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof sid;
    BOOL member = FALSE;
    return CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &size) &&
           CheckTokenMembership(nullptr, sid, &member) && member;
}

namespace {
struct Security
{
    explicit Security(const QString &path)
    {
        const QString native = QDir::toNativeSeparators(path);
        error =
            GetNamedSecurityInfoW(reinterpret_cast<const wchar_t *>(native.utf16()), SE_FILE_OBJECT,
                                  OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                                  nullptr, &dacl, nullptr, &descriptor);
    }
    ~Security()
    {
        if (descriptor)
            LocalFree(descriptor);
    }
    Security(const Security &) = delete;
    Security &operator=(const Security &) = delete;

    DWORD error = 0;
    PSID owner = nullptr;
    PACL dacl = nullptr;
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
    QList<AccessEntry> entries;
    if (security.dacl) {
        for (DWORD i = 0; i < security.dacl->AceCount; ++i) {
            ACE_HEADER *header = nullptr;
            if (!GetAce(security.dacl, i, reinterpret_cast<void **>(&header)))
                continue;
            if (header->AceType != ACCESS_ALLOWED_ACE_TYPE &&
                header->AceType != ACCESS_DENIED_ACE_TYPE)
                continue;
            // Both kinds lay out their mask and SID alike.
            const auto ace = reinterpret_cast<ACCESS_ALLOWED_ACE *>(header);
            AccessEntry entry;
            entry.sid = sidText(reinterpret_cast<PSID>(&ace->SidStart));
            entry.mask = ace->Mask;
            entry.allowed = header->AceType == ACCESS_ALLOWED_ACE_TYPE;
            entry.inheritOnly = header->AceFlags & INHERIT_ONLY_ACE;
            entries << entry;
        }
    }
    // The account does not change while the program runs.
    static const QString user = currentUserSid();
    static const bool administrator = isAdministrator();
    const AccessVerdict verdict = judgeAccess(
        sidText(security.owner), security.dacl ? &entries : nullptr, user, administrator);
    switch (verdict.kind) {
    case AccessVerdict::ForeignOwner:
        return QLatin1String("belongs to ") + accountName(verdict.sid) +
               QLatin1String(", neither you nor the system");
    case AccessVerdict::WritableByOthers:
        return security.dacl ? QLatin1String("is writable by ") + accountName(verdict.sid)
                             : QStringLiteral("has no access list, so everyone may write to it");
    case AccessVerdict::Trusted:
        break;
    }
    return QString();
}

QString ownerName(const QString &path)
{
    const Security security(path);
    return security.error == ERROR_SUCCESS && security.owner ? accountName(sidText(security.owner))
                                                             : QString();
}
