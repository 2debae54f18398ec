"""The saver's settings file in the saver's own names, for the scripts that write one: the names
the build read from the program's resource script and settings header (saver_names.sh, beside the
orvanel executable)."""
import os


def names(orvanel):
    """The names as a dict: ORVANEL_SAVER_SECTION, ORVANEL_SETTINGS_FILE, ORVANEL_SPEED_KEY,
    ORVANEL_LIST_KEY_FORMAT (with %d) and ORVANEL_LIST_SIZE."""
    found = {}
    with open(os.path.join(os.path.dirname(orvanel), "saver_names.sh")) as f:
        for line in f:
            key, _, value = line.strip().partition("=")
            if key:
                found[key] = value.strip("'")
    return found


def write_settings(orvanel, directory, speed, pictures):
    """Writes the settings file in `directory`: the delay and the list, one entry a picture in
    order (an empty one ends the list where the show goes back to the first)."""
    n = names(orvanel)
    lines = [f"[{n['ORVANEL_SAVER_SECTION']}]", f"{n['ORVANEL_SPEED_KEY']}={speed}"]
    for i, picture in enumerate(pictures[:int(n["ORVANEL_LIST_SIZE"])]):
        lines.append(n["ORVANEL_LIST_KEY_FORMAT"].replace("%d", str(i + 1)) + "=" + picture)
    with open(os.path.join(directory, n["ORVANEL_SETTINGS_FILE"]), "w", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")
