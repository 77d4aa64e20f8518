#!/usr/bin/env python3
"""Checks a saved machine-family parameter document with xml.etree: the order of the root's children,
of the records the families define, and the number forms.

Usage: check_family_document.py FILE KIND, KIND one of eos, metal, slm, michelin, objet. Prints
"OK root=<root> elements=<count>" or the first fault, and exits non-zero on a fault.
"""
import re
import sys
import xml.etree.ElementTree as ET

NS = '{urn:Trevalis}'
FOUR = re.compile(r'^-?\d+\.\d{4}$')
ONE = re.compile(r'^-?\d+\.\d$')
BOOL = ('true', 'false', 'true ', 'false ')  # the writer keeps a blank after attribute flags

ROOTS = {
    'eos': ('EOSBuildParameterFile',
            ['DefaultProfiles', 'General', 'Shortcuts', 'PreSlicing', 'Slicing', 'PostProcessEOS', 'Export',
             'ParameterSetDetails']),
    'metal': ('MetalBuildParameterFile',
              ['General', 'Shortcuts', 'PreSlicing', 'Slicing', 'Hatching', 'Scanning', 'Platform']),
    'slm': ('SlmBuildParameterFile', ['Shortcuts']),
    'michelin': ('MichelinBuildParameterFile',
                 ['DefaultProfiles', 'ProfilesGroups', 'General', 'Shortcuts', 'PreSlicing', 'Slicing',
                  'HatchingStrategies', 'Build']),
    'objet': ('ObjetBuildParameterFile', ['General', 'Shortcuts']),
}

PLATFORM = ['GasflowEnabled', 'GasflowAngle', 'BuildOrder', 'SupportsFirst', 'Alternated', 'EnableSupportSorting',
            'SortSupportsGasflowBased', 'SortSupportsJumpOptimized', 'SupportJumpThreshold', 'EnableFileCompression',
            'EnableTrevQRX', 'TrevQRXPerPart', 'GroupPartsSupportsOnly', 'KeepGroups', 'EnableEstimations',
            'JumpSpeed', 'RecoatingTime']
EXPORT = [('OptionsTrevQRX', [('Platform', ['Enabled', 'CacheProcessInfo']), ('Slices', ['Enabled', 'Merged']),
                              ('CLIOptions', ['Enabled', 'Merged'])]),
          ('SLIOptions', ['ConvertPartnamesToAnsi', 'EnableSupportsCutting']),
          ('DataValidation', ['Enable', ('BadParts', ['EnableBadParts']), ('OutOfBounds', ['EnableOutOfBounds'])]),
          ('ScanningOrder', ['Enabled']), 'WriteBuildSummary']
EOS_SELECTION = ['PreSlicingProfile', 'SlicingProfile', 'PostProcessEOSProfileParts',
                 'PostProcessEOSProfileSupportsWall', 'PostProcessEOSProfileSupportsVolume', 'ExposureProfileParts',
                 'ExposureProfilePartsSupportsVolume', 'ExposureProfilePartsSupportsWall',
                 'ParameterSetDetailsProfile']
DETAILS = ['Version', 'OriginalName', 'MaterialName', 'MaterialThickness', 'LayerThickness', 'ExposureTypes']
STRATEGY = [('General', ['DrawBorder', 'DrawHatching', 'BorderFirst', 'Offset']),
            ('Hatchings', ['Distance', 'Angle', 'Direction', ('Variation', ['Shift', 'Invert']),
                           ('Compensation', ['Begin', 'End']), ('Interleaving', ['Enabled', 'NumPasses'])]),
            ('Contour', ['ContourDirection', 'ContourSorting', 'ContourSpacing', 'ContourTotalFill', 'ContourCount',
                         ('StartPointDislocation', ['DislocationDistance', 'DislocationAngle', 'DislocationMode'])])]
INSTANCE = ['Strategy', 'InstanceNumber', 'ReferenceArea', 'HeightBegin', 'HeightEnd', 'Occurence',
            'MichelinIDProcessParameterSet']
SHORTCUT = ['PreSlicing', 'Slicing', 'Hatching', 'Scanning', 'Platform']

count = 0


def fail(message):
    print('FAULT ' + message)
    sys.exit(1)


def names(element):
    return [child.tag for child in element]


def expect_order(element, expected, where):
    if names(element) != expected:
        fail('%s holds %s, not %s' % (where, names(element), expected))


def expect_tree(element, layout, where):
    """`layout` is a list of names or (name, sub-layout) pairs, in order."""
    expect_order(element, [entry if isinstance(entry, str) else entry[0] for entry in layout], where)
    for child, entry in zip(element, layout):
        if not isinstance(entry, str):
            expect_tree(child, entry[1], where + '/' + entry[0])


def expect_text(element, pattern, where):
    text = element.text or ''
    if not pattern.match(text):
        fail('%s is "%s"' % (where, text))


def expect_precision17(element, where):
    text = element.text or ''
    value = float(text)
    if float('%.17g' % value) != value or len(re.sub(r'[^0-9]', '', text).lstrip('0')) > 17:
        fail('%s is "%s"' % (where, text))


def expect_group(group, where):
    """A named-profile group: "Default" first, then "Profile" elements in name order with the flags."""
    if len(group) == 0 or group[0].tag != 'Default':
        fail(where + ' has no Default first')
    profiles = list(group)[1:]
    for profile in profiles:
        if profile.tag != 'Profile' or list(profile.attrib) != ['Name', 'ReadOnly', 'CanBeDeleted']:
            fail('%s holds %s %s' % (where, profile.tag, list(profile.attrib)))
        if profile.get('ReadOnly') not in BOOL or profile.get('CanBeDeleted') not in BOOL:
            fail(where + ' flags ' + str(profile.attrib))
    keys = [p.get('Name').encode() for p in profiles]
    if keys != sorted(keys):
        fail(where + ' profiles are not in name order')
    return list(group)


def check_eos(root):
    expect_order(root.find('DefaultProfiles'), EOS_SELECTION, 'DefaultProfiles')
    for profile in expect_group(root.find('Shortcuts'), 'Shortcuts'):
        expect_order(profile, EOS_SELECTION, 'Shortcuts/' + profile.tag)
    expect_tree(root.find('Export'), EXPORT, 'Export')
    for details in expect_group(root.find('ParameterSetDetails'), 'ParameterSetDetails'):
        expect_order(details, DETAILS, 'ParameterSetDetails/' + details.tag)
        for tag in ('MaterialThickness', 'LayerThickness'):
            expect_text(details.find(tag), FOUR, tag)
        if any(child.tag != 'Name' for child in details.find('ExposureTypes')):
            fail('ExposureTypes holds ' + str(names(details.find('ExposureTypes'))))
    for profile in expect_group(root.find('PostProcessEOS'), 'PostProcessEOS'):
        expect_order(profile, ['FilenameExtension'], 'PostProcessEOS')


def check_platform(profile, where):
    expected = [tag for tag in PLATFORM if tag != 'BuildOrder' or profile.find('BuildOrder') is not None]
    expect_order(profile, expected, where)
    expect_text(profile.find('GasflowAngle'), ONE, where + '/GasflowAngle')
    for tag in ('JumpSpeed', 'RecoatingTime'):
        expect_precision17(profile.find(tag), where + '/' + tag)
    if profile.find('BuildOrder') is not None and profile.find('BuildOrder').text not in ('Platform', 'Model'):
        fail(where + '/BuildOrder')
    if not re.match(r'^\d+$', profile.find('SupportJumpThreshold').text or ''):
        fail(where + '/SupportJumpThreshold')


def check_metal(root):
    for profile in expect_group(root.find('Shortcuts'), 'Shortcuts'):
        expect_order(profile, ['PreSlicingProfile', 'SlicingProfile', 'HatchingProfile', 'ScanningProfile',
                               'ScanningProfileSupport', 'PlatformProfile'], 'Shortcuts/' + profile.tag)
    for tag in ('PreSlicing', 'Slicing', 'Hatching', 'Scanning'):
        expect_group(root.find(tag), tag)
    for profile in expect_group(root.find('Platform'), 'Platform'):
        check_platform(profile, 'Platform/' + profile.tag)


def check_slm(root):
    for shortcut in expect_group(root.find('Shortcuts'), 'Shortcuts'):
        expect_order(shortcut, SHORTCUT, 'Shortcuts/' + shortcut.tag)
        check_platform(shortcut.find('Platform'), 'Shortcuts/Platform')


def check_michelin(root):
    expect_order(root.find('DefaultProfiles'), ['PreSlicingProfile', 'SlicingProfile', 'BuildProfile'],
                 'DefaultProfiles')
    groups = root.find('ProfilesGroups')
    expect_order(groups, ['StrategyGroupAssignment'], 'ProfilesGroups')
    for group in groups[0]:
        expect_order(group, ['StrategyGroupString', 'StrategyGroupDefault', 'UseProfileFromDefaultProfiles'],
                     'StrategyGroup')
    for strategy in expect_group(root.find('HatchingStrategies'), 'HatchingStrategies'):
        expect_tree(strategy, STRATEGY, 'HatchingStrategies/' + strategy.tag)
        for path in ('General/Offset', 'Hatchings/Distance', 'Hatchings/Variation/Shift', 'Contour/ContourSpacing',
                     'Contour/StartPointDislocation/DislocationDistance'):
            expect_text(strategy.find(path), FOUR, path)
        expect_precision17(strategy.find('Contour/StartPointDislocation/DislocationAngle'), 'DislocationAngle')
    for build in expect_group(root.find('Build'), 'Build'):
        expect_order(build, ['MichelinID', 'BrowsingAngle', 'SkinInstances', 'ScanningStrategyInstances'], 'Build')
        expect_precision17(build.find('BrowsingAngle'), 'BrowsingAngle')
        for skin in build.find('SkinInstances'):
            expect_order(skin, ['InstanceNumber', 'Distance', 'Thickness'], 'SkinInstance')
        for instance in build.find('ScanningStrategyInstances'):
            expect_order(instance, INSTANCE, 'ScanningStrategyInstance')
            for tag in ('HeightBegin', 'HeightEnd'):
                expect_text(instance.find(tag), FOUR, tag)


def check_objet(root):
    for profile in expect_group(root.find('Shortcuts'), 'Shortcuts'):
        if len(profile):
            fail('an Objet selection holds ' + str(names(profile)))


def main():
    global count
    path, kind = sys.argv[1], sys.argv[2]
    root = ET.parse(path).getroot()
    name, children = ROOTS[kind]
    if root.tag != NS + name:
        fail('root is ' + root.tag)
    expect_order(root, children, 'the root')
    globals()['check_' + kind](root)
    count = sum(1 for _ in root.iter())
    print('OK root=%s elements=%d' % (name, count))


main()
