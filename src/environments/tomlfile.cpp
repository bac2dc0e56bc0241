/*
 * Turns a file into a TOML table by way of readSmallFile, and looks up keys and strings in it
 * without failing on absent ones.
 */
#include "environments/tomlfile.h"

// Project and settings files are a few kilobytes: 1 MiB, readSmallFile's limit, is plenty.
TomlFile readToml(const QString &path)
{
    const SmallFile read = readSmallFile(path);
    TomlFile file;
    file.present = read.state != SmallFile::Missing;
    if (read.state != SmallFile::Read)
        return file;
    const QByteArray &bytes = read.bytes;
    toml::parse_result result =
        toml::parse(std::string_view(bytes.constData(), size_t(bytes.size())));
    // On a parse error the table stays unset while `present` is true, which is what broken()
    // tests.
    if (result)
        file.table = std::move(result).table();
    return file;
}

// The node points into `file`, which must outlive it.
TomlNode at(const TomlFile &file, std::string_view key)
{
    return file.table ? TomlNode(*file.table)[key] : TomlNode();
}

QString text(TomlNode node)
{
    // A node that is absent or no string gives no value, so the result is a null QString.
    const std::optional<std::string_view> value = node.value<std::string_view>();
    return value ? QString::fromUtf8(value->data(), int(value->size())) : QString();
}
