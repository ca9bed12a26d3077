/*
 * Tells the desktop that a launch is over by sending a "remove" text for its id to the X11 root
 * window. Building the pieces needs no display; sending them does, and is compiled only with X11
 * support. The sender copies PieceSize bytes from each piece without checking its length, so
 * shorter pieces must be padded first.
 */
#include "platform/desktop/LaunchFeedback.h"

#include <QGuiApplication>

#ifdef PELWICK_X11
#include <xcb/xcb.h>

#include <cstring>
#include <memory>

namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    // `false` has the server create the atom if it doesn't exist yet. Fetching the reply blocks
    // for a round trip, and xcb leaves freeing it to the caller.
    const xcb_intern_atom_cookie_t cookie
        = xcb_intern_atom(connection, false, uint16_t(std::strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The messages go to the root window, naming a window of the sender's: one made for them.
void sendToRoot(xcb_connection_t *connection, const QList<QByteArray> &pieces)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, -1, -1, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // The BEGIN type marks the first piece and the other type the rest. Receivers join pieces by
    // their window, so one window serves the whole message.
    xcb_atom_t type = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
    for (const QByteArray &piece : pieces) {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        // Format 8 gives the event 20 data bytes, exactly one piece.
        event.format = 8;
        event.window = window;
        event.type = type;
        std::memcpy(event.data.data8, piece.constData(), LaunchFeedback::PieceSize);
        xcb_send_event(connection, false, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
            reinterpret_cast<const char *>(&event));
        type = more;
    }
    xcb_destroy_window(connection, window);
    // xcb buffers requests, so without the flush the messages could stay unsent.
    xcb_flush(connection);
}

} // namespace
#endif

QByteArray LaunchFeedback::StartupId()
{
    return qgetenv("DESKTOP_STARTUP_ID");
}

QList<QByteArray> LaunchFeedback::RemoveMessagePieces(const QByteArray &id)
{
    QByteArray message = "remove: ID=\"";
    for (char c : id) {
        // An id a"b is sent as a\"b; a bare quote would end the value early.
        if (c == '"' || c == '\\')
            message += '\\';
        message += c;
    }
    message += '"';
    message += '\0';
    QList<QByteArray> pieces;
    // A 10-byte id without escapes makes 12 + 10 + 2 = 24 bytes: one full piece, then 4 bytes
    // padded with 16 NULs.
    for (qsizetype at = 0; at < message.size(); at += PieceSize)
        pieces << message.mid(at, PieceSize).leftJustified(PieceSize, '\0');
    return pieces;
}

void LaunchFeedback::End(const QByteArray &id)
{
#ifdef PELWICK_X11
    // Null before the application object exists and on other platforms such as Wayland.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!id.isEmpty() && x11)
        sendToRoot(x11->connection(), RemoveMessagePieces(id));
#else
    Q_UNUSED(id);
#endif
}
