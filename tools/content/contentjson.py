"""How content files are written: shared by the content scripts and the
generators, so every file the game reads is laid out the same way.

A value that fits on one line is written on one line (a vector, a
component, a small object node); what does not fit is opened, one member a
line. Object nodes with children are always opened, so a file reads one
widget a line.
"""
import json

WIDTH = 140  # characters a line, indent included


def _inline(value):
    return json.dumps(value, ensure_ascii=False, separators=(", ", ": "))


def _opens(value):
    # Nodes that hold other nodes are always opened.
    return isinstance(value, dict) and ("children" in value or "objects" in value or "template" in value)


def _format(value, indent, lead):
    one = _inline(value)
    if not isinstance(value, (dict, list)) or not value:
        return one
    if not _opens(value) and indent + lead + len(one) <= WIDTH:
        return one
    pad = " " * (indent + 2)
    if isinstance(value, list):
        if all(not isinstance(v, (dict, list)) for v in value):
            return one  # numbers and names stay on one line however long
        items = [pad + _format(v, indent + 2, 0) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = []
    for k, v in value.items():
        key = json.dumps(k, ensure_ascii=False) + ": "
        items.append(pad + key + _format(v, indent + 2, len(key)))
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def dumps(value):
    """The text of a content file holding value."""
    return _format(value, 0, 0) + "\n"


def write(path, value):
    with open(path, "w", encoding="utf-8") as f:
        f.write(dumps(value))
