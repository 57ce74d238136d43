#!/usr/bin/python3
"""A small window that offers one text/uri-list to drag, as a web browser
offers a link or a file manager its files:
drag_source.py [--actions copy,link,...] [--text] X Y ADDRESS...
The list holds the addresses in order; --actions names the drag actions
offered (default copy,link); --text offers the first as plain text instead,
as a text selection is dragged. It prints "ready" once shown and "begin" once a
drag begins, and ends when its drag ends, dropped or not."""
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

args = sys.argv[1:]
actions = Gdk.DragAction.COPY | Gdk.DragAction.LINK
if args[0] == "--actions":
    actions = Gdk.DragAction(0)
    for name in args[1].split(","):
        actions |= getattr(Gdk.DragAction, name.upper())
    args = args[2:]
as_text = args[0] == "--text"
if as_text:
    args = args[1:]
x, y, addresses = int(args[0]), int(args[1]), args[2:]

window = Gtk.Window(title="drag source")
window.set_decorated(False)
window.set_default_size(100, 100)
window.move(x, y)
area = Gtk.EventBox()
window.add(area)
if as_text:
    area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], actions)
    area.drag_source_add_text_targets()
    area.connect("drag-data-get", lambda _w, _c, data, _i, _t: data.set_text(addresses[0], -1))
else:
    area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [Gtk.TargetEntry.new("text/uri-list", 0, 0)], actions)
    area.connect("drag-data-get", lambda _w, _c, data, _i, _t: data.set(
        data.get_target(), 8, "".join(a + "\r\n" for a in addresses).encode()))
area.connect("drag-end", lambda *_: Gtk.main_quit())
area.connect("drag-begin", lambda *_: print("begin", flush=True))
window.connect("map-event", lambda *_: print("ready", flush=True))
window.show_all()
Gtk.main()
