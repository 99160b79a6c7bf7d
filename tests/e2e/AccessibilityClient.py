#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# A small screen reader for the end-to-end tests: it reads, through the AT-SPI
# registry, what a screen reader finds of one application, and prints it as
# JSON for the test to check.
#
#   AccessibilityClient.py tree APP
#       every element of the application named APP: role, name,
#       description, states, extents on the screen, and its text and value
#       where it has them, children nested.
#   AccessibilityClient.py changes APP NAME SECONDS
#       prints "ready" once it listens, then waits up to SECONDS for the
#       element whose name starts with NAME to say that its text, value or
#       name changed; prints each event (type, the element's text, value and
#       name then) and ends once a new text has come with a change of value
#       and of name.
#   AccessibilityClient.py menu SECONDS
#       prints "ready" once it listens, then waits up to SECONDS for a menu
#       item to take the focus, as it does when a person opens a popup menu
#       and moves through it, and prints that menu as "tree" does. A popup
#       menu is no child of its application until then: a screen reader
#       finds it through the focus.
#
# Each command prints one JSON line last; null when nothing was found.
import json
import sys
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def application(name):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == name:
            return app
    return None


def text_of(element):
    text = element.get_text_iface()
    if text is None:
        return None
    return text.get_text(0, text.get_character_count())


def value_of(element):
    value = element.get_value_iface()
    if value is None:
        return None
    return value.get_current_value()


def describe(element, depth=0):
    states = element.get_state_set()
    extents = element.get_extents(Atspi.CoordType.SCREEN)
    node = {
        "role": element.get_role_name(),
        "name": element.get_name(),
        "description": element.get_description(),
        "states": sorted(Atspi.StateType(s).value_nick for s in states.get_states()),
        "extents": [extents.x, extents.y, extents.width, extents.height],
        "text": text_of(element),
        "value": value_of(element),
        "children": [],
    }
    if depth < 12:
        for i in range(element.get_child_count()):
            child = element.get_child_at_index(i)
            if child is not None:
                node["children"].append(describe(child, depth + 1))
    return node


def find(element, name, depth=0):
    if element.get_name().startswith(name):
        return element
    if depth >= 12:
        return None
    for i in range(element.get_child_count()):
        child = element.get_child_at_index(i)
        if child is not None:
            found = find(child, name, depth + 1)
            if found is not None:
                return found
    return None


def tree(app_name):
    app = application(app_name)
    if app is None:
        print(json.dumps(None))
        return 1
    print(json.dumps(describe(app), ensure_ascii=False))
    return 0


def changes(app_name, name, seconds):
    app = application(app_name)
    element = find(app, name) if app is not None else None
    if element is None:
        print(json.dumps(None))
        return 1
    before = text_of(element)
    events = []
    seen = set()
    loop = GLib.MainLoop()

    def on_event(event):
        source = event.source
        if source is None or not source.get_name().startswith(name):
            return
        events.append(
            {
                "type": event.type,
                "text": text_of(source),
                "value": value_of(source),
                "name": source.get_name(),
            }
        )
        if "accessible-value" in event.type:
            seen.add("value")
        elif "accessible-name" in event.type:
            seen.add("name")
        else:
            seen.add("text")
        if seen == {"text", "value", "name"} and text_of(source) != before:
            loop.quit()

    listener = Atspi.EventListener.new(on_event)
    for kind in (
        "object:text-changed",
        "object:property-change:accessible-value",
        "object:property-change:accessible-name",
    ):
        listener.register(kind)
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    print("ready", flush=True)
    loop.run()
    print(json.dumps({"before": before, "events": events}, ensure_ascii=False))
    return 0


def menu(seconds):
    found = []
    loop = GLib.MainLoop()

    def on_focus(event):
        source = event.source
        if source is None or source.get_role() not in (
            Atspi.Role.MENU_ITEM,
            Atspi.Role.CHECK_MENU_ITEM,
        ):
            return
        parent = source.get_parent()
        if parent is not None and not found:
            found.append(describe(parent))
            loop.quit()

    listener = Atspi.EventListener.new(on_focus)
    listener.register("object:state-changed:focused")
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    print("ready", flush=True)
    loop.run()
    print(json.dumps(found[0] if found else None, ensure_ascii=False))
    return 0 if found else 1


def main(argv):
    # The interface getters that libatspi 2.46 calls deprecated are the ones
    # its Python binding offers.
    warnings.simplefilter("ignore", DeprecationWarning)
    Atspi.init()
    if len(argv) == 3 and argv[1] == "tree":
        return tree(argv[2])
    if len(argv) == 5 and argv[1] == "changes":
        return changes(argv[2], argv[3], float(argv[4]))
    if len(argv) == 3 and argv[1] == "menu":
        return menu(float(argv[2]))
    print("usage: see the head of " + argv[0], file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
