/*
 * Reads small files and looks up values in TOML, turning failures into empty results so that
 * callers need no error handling of their own. A missing file leaves `present` false; one that
 * cannot be read or parsed is present but has no table.
 */
#include "environments/tomlfile.h"

#include <QFile>
#include <QFileInfo>

static constexpr qint64 fileLimit = 1 << 20;

QByteArray readSmallFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > fileLimit)
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // Asking for one byte more than the limit shows a file that grew after its size was checked.
    const QByteArray bytes = file.read(fileLimit + 1);
    return bytes.size() > fileLimit ? QByteArray() : bytes;
}

TomlFile readToml(const QString &path)
{
    const QFileInfo info(path);
    TomlFile file;
    file.present = info.exists();
    if (!file.present)
        return file;
    const QByteArray bytes = readSmallFile(path);
    // Empty bytes also stand for a failed read. Only a file whose size is 0 goes on, to parse as
    // an empty table.
    if (bytes.isEmpty() && !(info.isFile() && info.size() == 0))
        return file;
    toml::parse_result result =
        toml::parse(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (result)
        file.table = std::move(result).table();
    return file;
}

TomlNode at(const TomlFile &file, std::string_view key)
{
    return file.table ? TomlNode(*file.table)[key] : TomlNode();
}

QString text(TomlNode node)
{
    const std::optional<std::string_view> value = node.value<std::string_view>();
    return value ? QString::fromUtf8(value->data(), int(value->size())) : QString();
}
