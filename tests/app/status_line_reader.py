"""Reads the dialog's status line from outside, over the accessibility bus,
as a screen reader hears it: every sentence the line is given, one a line.

    status_line_reader.py PID LOG

Finds the application of process PID on the bus, then appends to LOG each
accessible name its label announces (a drop or a run writing a sentence,
the same one again included) until it is stopped. LOG.ready is made once
the reader listens, so that nothing said after it is missed.

Needs the session bus of DBUS_SESSION_BUS_ADDRESS with an accessibility bus
on it, and Debian's python with the Atspi typelib (gir1.2-atspi-2.0).
"""

import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

FIND_SECONDS = 30


def find_application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def find_label(node):
    if node.get_role() == Atspi.Role.LABEL:
        return node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        found = child and find_label(child)
        if found:
            return found
    return None


def main():
    pid = int(sys.argv[1])
    log_path = sys.argv[2]
    deadline = time.monotonic() + FIND_SECONDS
    label = None
    while label is None:
        app = find_application(pid)
        label = app and find_label(app)
        if label is None:
            if time.monotonic() > deadline:
                sys.exit(f"status_line_reader: no status line of process {pid} on the bus")
            time.sleep(0.1)

    log = open(log_path, "a", encoding="utf-8")

    def on_name(event):
        source = event.source
        if source is None or source.get_role() != Atspi.Role.LABEL:
            return
        if source.get_process_id() != pid:
            return
        name = event.any_data if isinstance(event.any_data, str) else source.get_name()
        log.write(name + "\n")
        log.flush()

    listener = Atspi.EventListener.new(on_name)
    listener.register("object:property-change:accessible-name")
    open(log_path + ".ready", "w").close()
    Atspi.event_main()


if __name__ == "__main__":
    main()
