"""The peak CSV's rows as a pandas DataFrame of the CSV's own columns."""

import io

TIME_COLUMNS = ("time", "utc_time", "mid_utc_time")
# The echo log's words: the rest of its columns are times or numbers.
TEXT_COLUMNS = ("kind",)


def is_time(name):
    return name in TIME_COLUMNS or name.endswith("_utc")


def columns_frame(text, utc):
    """The rows of a peak CSV or an echo log (its header first) as a
    DataFrame: every column the CSV has, in its order, the times
    timezone-aware, the numbers float64, warm_up bool, an empty field NaN.

    utc_time and mid_utc_time are UTC; time is UTC under utc, otherwise the
    local time the CSV writes without an offset, which is read from utc_time
    in this machine's time zone, so that the hour repeated in autumn is not
    ambiguous."""
    import pandas as pd
    from dateutil import tz

    header = text.split("\n", 1)[0].split(",")
    types = {name: "float64" for name in header
             if not is_time(name) and name not in TEXT_COLUMNS}
    if "warm_up" in types:
        types["warm_up"] = "int8"
    types.update({name: "object" for name in header if name in TEXT_COLUMNS})
    frame = pd.read_csv(io.StringIO(text), dtype=types, keep_default_na=False,
                        na_values={name: [""] for name in types if name not in TEXT_COLUMNS})
    for name in header:
        if is_time(name) and name != "time":
            frame[name] = pd.to_datetime(frame[name], format="%Y-%m-%dT%H:%M:%S.%f", utc=True)
    if "time" in frame:
        if utc:
            frame["time"] = pd.to_datetime(frame["time"], format="%Y-%m-%dT%H:%M:%S.%f", utc=True)
        else:
            frame["time"] = frame["utc_time"].dt.tz_convert(tz.tzlocal())
    if "warm_up" in frame:
        frame["warm_up"] = frame["warm_up"].astype(bool)
    return frame


def rows_text(header, rows):
    return header + "\n" + "".join(row + "\n" for row in rows)
