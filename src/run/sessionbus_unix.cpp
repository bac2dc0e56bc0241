#include "run/sessionbus.h"

#include <QByteArray>
#include <QList>

#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// The socket of the first unix: address on the list, in sockaddr form; false if none.
static bool busSocket(const QByteArray &addresses, sockaddr_un *socketAddress, socklen_t *size)
{
    for (const QByteArray &address : addresses.split(';')) {
        if (!address.startsWith("unix:"))
            continue;
        for (const QByteArray &key : address.mid(5).split(',')) {
            const bool abstract = key.startsWith("abstract=");
            if (!abstract && !key.startsWith("path="))
                continue;
            // D-Bus escapes bytes as %XX in addresses.
            const QByteArray name = QByteArray::fromPercentEncoding(key.mid(key.indexOf('=') + 1));
            if (name.isEmpty() || size_t(name.size()) + 1 >= sizeof(socketAddress->sun_path))
                return false;
            std::memset(socketAddress, 0, sizeof(*socketAddress));
            socketAddress->sun_family = AF_UNIX;
            std::memcpy(socketAddress->sun_path + (abstract ? 1 : 0), name.constData(),
                        size_t(name.size()));
            *size = socklen_t(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) + name.size());
            return true;
        }
    }
    return false;
}

void avoidSilentSessionBus(int timeoutMs)
{
    sockaddr_un socketAddress;
    socklen_t size = 0;
    if (!busSocket(qgetenv("DBUS_SESSION_BUS_ADDRESS"), &socketAddress, &size))
        return;
    const int bus = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (bus < 0)
        return;
    // A bus that cannot be reached fails Qt at once; only one that is reached and then
    // silent holds it. A bus answers the first line of the handshake at once.
    bool silent = false;
    if (::connect(bus, reinterpret_cast<const sockaddr *>(&socketAddress), size) == 0) {
        const QByteArray hello = QByteArray(1, '\0') + "AUTH EXTERNAL " +
                                 QByteArray::number(uint(getuid())).toHex() + "\r\n";
        pollfd reply{bus, POLLIN, 0};
        silent = send(bus, hello.constData(), size_t(hello.size()), MSG_NOSIGNAL) ==
                     ssize_t(hello.size()) &&
                 poll(&reply, 1, timeoutMs) == 0;
    }
    close(bus);
    // An address that fails at once; unset, the bus library would start a bus of its own.
    if (silent)
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/silent-session-bus");
}
