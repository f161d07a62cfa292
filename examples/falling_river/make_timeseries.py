#!/usr/bin/env python3
"""Writes falling_river.jdt from the CAMELS daily record in data/.

Forcing of the one gauge: daily precipitation (mm/d) and the daily minimum and
maximum air temperature (C). The observed hydrograph of the outlet (sub-basin
3) is the daily mean flow, converted from cubic feet to cubic metres per
second; a day without a flow is written as the blank value -1.2345.
"""
import csv
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CFS_TO_M3S = 0.028316846592
BLANK = "-1.2345"

with open(os.path.join(HERE, "data", "camels_02064000_daily.csv"), newline="") as f:
    rows = list(csv.DictReader(f))

start = rows[0]["date"]
n = len(rows)


def block(command, values):
    lines = [f"  :{command}", f"    {start} 00:00:00 1.0 {n}"]
    for i in range(0, n, 10):
        lines.append("    " + " ".join(values[i:i + 10]))
    lines.append(f"  :End{command}")
    return lines


def flow(row):
    q = row["q_cfs"].strip()
    return BLANK if q == "" else f"{float(q) * CFS_TO_M3S:.4f}"


out = [
    "# Falling River near Naruna, Virginia (USGS 02064000): daily forcing and the",
    "# observed outflow, 2000-2002, from the CAMELS data set (see README.md).",
    "# Written by make_timeseries.py; do not edit by hand.",
    ":Gauge Naruna",
    "  :Latitude 37.126",
    "  :Longitude -78.960",
    "  :Elevation 190",
]
out += block("Precipitation", [f"{float(r['prcp_mm']):.2f}" for r in rows])
out += block("MinTemperature", [f"{float(r['tmin_C']):.2f}" for r in rows])
out += block("MaxTemperature", [f"{float(r['tmax_C']):.2f}" for r in rows])
out.append(":EndGauge")
out.append("")
out.append(":ObservationData HYDROGRAPH 3")
out.append(f"  {start} 00:00:00 1.0 {n}")
values = [flow(r) for r in rows]
for i in range(0, n, 10):
    out.append("  " + " ".join(values[i:i + 10]))
out.append(":EndObservationData")

with open(os.path.join(HERE, "falling_river.jdt"), "w") as f:
    f.write("\n".join(out) + "\n")
