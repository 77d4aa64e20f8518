#!/usr/bin/env python3
"""Writes a Michelin file of the attribute form ("BuildProfilesRef") from a table and predicts, with an
independent decoder in integer arithmetic, the internal values that reading it must give.

Usage: michelin_attribute_form.py FILE UNITS_PER_MM. Writes FILE and prints one line per predicted
value: "instance BUILD INDEX STRATEGY BEGIN END" and "strategy NAME OFFSET DISTANCE SHIFT BEGIN END".
"""
import sys
from fractions import Fraction
from xml.sax.saxutils import quoteattr

path, units = sys.argv[1], Fraction(sys.argv[2])


def round_half_away(x):
    x = Fraction(x)
    n = abs(x.numerator) * 2 + x.denominator
    q = n // (2 * x.denominator)
    return q if x >= 0 else -q


def trunc_div(a, b):
    q = abs(a) // b
    return q if a >= 0 else -q


def micrometres(v):
    return trunc_div(round_half_away(Fraction(v) * units), 1000)


def height(v):
    v = Fraction(v)
    if v <= 1000000:
        return micrometres(v)
    if v > 10000000000:
        v = Fraction(100000000)
    return micrometres(v / 100000) * 1000


def top():
    return trunc_div(round_half_away(units * 1000), 1000) * 1000


# Build profiles read before the strategy list: their identifiers are resolved at its end.
early = [('B1', [('7', '0', '100'), ('7', '1000000', '1000001'), ('8', '10000000001', 'Top'),
                 ('unknown', '-250', '-100'), ('8', '500', '200'), ('7', '12.5', '1000005'),
                 ('8', '999999', '10000000001'), ('7', '-1000001', '-5'), ('8', '214749', '214748'),
                 ('7', '2000000', 'Top')])]
strategies = [('7', 'Alpha', {'offset': '15', 'hatchDistance': '100', 'shift': '-3', 'beginCompensation': '0.05',
                              'endCompensation': '250000', 'hatchAngle': '67.5', 'direction': 'RoundTrip'}),
              ('8', 'Beta', {'offset': '-12.5', 'hatchDistance': '1000001', 'shift': '0', 'beginCompensation': '7',
                             'endCompensation': '-7', 'direction': 'OneWay'})]
# Read after the list: its identifier stays as it is.
late = [('B2', [('7', '1', '2')])]


def instances(builds):
    out = []
    for name, rows in builds:
        out.append('<BuildProfile name=%s michelinId="42">' % quoteattr(name))
        out.append('<ScanningStrategyInstanceList>')
        for strategy, begin, end in rows:
            out.append('<ScanningStrategyInstance id_scanningStrategy=%s Begin=%s End=%s Occurrence="3" '
                       'Id_ProcessParameterSet="9"/>' % (quoteattr(strategy), quoteattr(begin), quoteattr(end)))
        out.append('</ScanningStrategyInstanceList></BuildProfile>')
    return out


parts = ['<?xml version="1.0" encoding="UTF-8"?>',
         '<Trev:MichelinBuildParameterFile xmlns:Trev="urn:Trevalis"><BuildProfilesRef><BuildProfileList>']
parts += instances(early)
parts.append('</BuildProfileList><ScanningStrategyList>')
for ident, name, attributes in strategies:
    text = ' '.join('%s=%s' % (key, quoteattr(value)) for key, value in attributes.items())
    parts.append('<ScanningStrategy name=%s id=%s %s/>' % (quoteattr(name), quoteattr(ident), text))
parts.append('</ScanningStrategyList>')
parts += instances(late)
parts.append('</BuildProfilesRef></Trev:MichelinBuildParameterFile>')
with open(path, 'w') as f:
    f.write('\n'.join(parts) + '\n')

names = {ident: name for ident, name, _ in strategies}
for build, rows in early + late:
    for index, (strategy, begin, end) in enumerate(rows):
        b = height(begin)
        e = top() if end == 'Top' else height(end)
        if end != 'Top' and e < b:
            b = e
        if (build, rows) in early:
            strategy = names.get(strategy, strategy)
        print('instance %s %d %s %d %d' % (build, index, strategy, b, e))
for ident, name, a in strategies:
    default_distance = round_half_away(units / 10)
    print('strategy %s %d %d %d %d %d' % (name, micrometres(a['offset']),
                                         micrometres(a['hatchDistance']) if 'hatchDistance' in a else default_distance,
                                         micrometres(a['shift']), micrometres(a['beginCompensation']),
                                         micrometres(a['endCompensation'])))
