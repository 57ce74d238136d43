#!/usr/bin/python3
"""A small window that offers one text/uri-list to drag, as a web browser
offers a link: drag_source.py X Y ADDRESS. It prints "ready" once shown and
"begin" once a drag begins, and ends when its drag ends, dropped or not."""
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

x, y, address = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]

window = Gtk.Window(title="drag source")
window.set_decorated(False)
window.set_default_size(100, 100)
window.move(x, y)
area = Gtk.EventBox()
window.add(area)
area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [Gtk.TargetEntry.new("text/uri-list", 0, 0)],
                     Gdk.DragAction.COPY | Gdk.DragAction.LINK)
area.connect("drag-data-get", lambda _w, _c, data, _i, _t: data.set(data.get_target(), 8,
                                                                     (address + "\r\n").encode()))
area.connect("drag-end", lambda *_: Gtk.main_quit())
area.connect("drag-begin", lambda *_: print("begin", flush=True))
window.connect("map-event", lambda *_: print("ready", flush=True))
window.show_all()
Gtk.main()
