/*
 * Asks the X server about one top-level window over Qt's own xcb connection, and listens for news
 * of it. The query functions share a pattern: fetch the connection, return an empty answer if
 * there is none or the window id is zero, then send a request and wait for its reply. They pass no
 * place for an error, so a failed request shows up only as a null reply. WindowWatcher waits for
 * nothing: it sits in Qt's native event stream and turns events for its window into callbacks.
 */
#include "X11Window.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace frostelle::x11 {

namespace {

    // Qt owns this connection, so nobody here closes it. It is null before the application object
    // exists and on platforms other than X11.
    xcb_connection_t* connection()
    {
        const auto* x11
            = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        return x11 ? x11->connection() : nullptr;
    }

    // xcb allocates replies with malloc and leaves freeing them to the caller.
    template <class Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

    xcb_atom_t frameExtentsAtom(xcb_connection_t* x)
    {
        static constexpr char name[] = "_NET_FRAME_EXTENTS";
        // The 0 has the server create the atom if nobody has used the name yet, so a watcher made
        // early still holds the value that later events carry. The length leaves out the
        // terminating zero: 19 - 1 = 18.
        const Owned<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, sizeof name - 1, name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t { XCB_ATOM_NONE };
    }

} // namespace

bool available() { return connection() != nullptr; }

std::optional<QMargins> frameExtents(WId window)
{
    xcb_connection_t* x = connection();
    if (!x || !window)
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window);
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            x, xcb_get_property(x, 0, id, frameExtentsAtom(x), XCB_ATOM_CARDINAL, 0, 4), nullptr),
        &std::free);
    // A window without the property still gets a reply, with type none and no data. The length
    // check also keeps the four reads below within the reply.
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32
        || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    // left, right, top, bottom
    const auto* extents = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // QMargins wants left, top, right, bottom, so the middle two change places: 4, 5, 30, 6
    // becomes QMargins(4, 30, 5, 6).
    return QMargins(static_cast<int>(extents[0]), static_cast<int>(extents[2]),
        static_cast<int>(extents[1]), static_cast<int>(extents[3]));
}

bool windowManagerRunning(WId window)
{
    xcb_connection_t* x = connection();
    if (!x || !window)
        return false;
    // Needed only for the root of the screen the window is on.
    const Owned<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(x, xcb_get_geometry(x, static_cast<xcb_window_t>(window)), nullptr),
        &std::free);
    if (!geometry)
        return false;
    const Owned<xcb_get_window_attributes_reply_t> root(
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, geometry->root), nullptr),
        &std::free);
    // all_event_masks joins what every client has selected; your_event_mask would show this
    // program's own choice alone.
    return root && (root->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT) != 0;
}

std::optional<QSize> windowSize(WId window)
{
    xcb_connection_t* x = connection();
    if (!x || !window)
        return std::nullopt;
    const Owned<xcb_get_geometry_reply_t> reply(
        xcb_get_geometry_reply(x, xcb_get_geometry(x, static_cast<xcb_window_t>(window)), nullptr),
        &std::free);
    if (!reply)
        return std::nullopt;
    return QSize(reply->width, reply->height);
}

void setBackground(WId window, const QColor& color)
{
    xcb_connection_t* x = connection();
    if (!x || !window)
        return;
    // A true-colour visual of depth 24 or 32, as Qt picks on every X server it supports: the pixel
    // is the colour's red, green and blue bytes.
    const std::uint32_t pixel = color.rgb() & 0xffffffu;
    xcb_change_window_attributes(x, static_cast<xcb_window_t>(window), XCB_CW_BACK_PIXEL, &pixel);
    // No reply is awaited, so without the flush the request could stay in xcb's buffer.
    xcb_flush(x);
}

WindowWatcher::WindowWatcher(
    WId window, std::function<void()> framed, std::function<void()> resized)
    : window_(window)
    , framed_(std::move(framed))
    , resized_(std::move(resized))
{
    // Without a connection no filter is installed and neither callback ever runs.
    if (xcb_connection_t* x = connection()) {
        atom_ = frameExtentsAtom(x);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

WindowWatcher::~WindowWatcher()
{
    // The application may be gone before the watcher. Qt ignores the removal of a filter that was
    // never installed.
    if (auto* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

bool WindowWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto id = static_cast<xcb_window_t>(window_);
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event another client sent, as window managers do with configure events:
    // 0x96 & 0x7f is 0x16, XCB_CONFIGURE_NOTIFY.
    switch (event->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
        if (property->window == id && property->atom == atom_)
            framed_();
        break;
    }
    case XCB_CONFIGURE_NOTIFY:
        // Moves and restacking raise this event too, so resized_ can run with the size unchanged.
        if (static_cast<const xcb_configure_notify_event_t*>(message)->window == id)
            resized_();
        break;
    default:
        break;
    }
    // False in every case, so that Qt still handles the event itself.
    return false;
}

} // namespace frostelle::x11
